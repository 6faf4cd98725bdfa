#include "platform/filedialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QLineEdit>
#include <QShowEvent>

namespace platform {

namespace {

// The name box's completion list belongs to the open dialog. It comes from a folder listing
// that may finish after the dialog has closed (a whole path typed and Enter pressed at once);
// shown then, it would stand over the main window and take its next key or click. So the list
// is tied to the name box only while the dialog is open.
class TFileDialog final : public QFileDialog {
public:
  explicit TFileDialog(QWidget* parent) : QFileDialog(parent) {}

  void done(int result) override {
    if (QLineEdit* box = namebox(); box && box->completer()) {
      namecompleter_ = box->completer();
      namecompleter_->popup()->hide();
      namecompleter_->setWidget(nullptr);
    }
    QFileDialog::done(result);
  }

protected:
  void showEvent(QShowEvent* event) override {
    if (QLineEdit* box = namebox(); box && namecompleter_ && box->completer() == namecompleter_)
      namecompleter_->setWidget(box);
    QFileDialog::showEvent(event);
  }

private:
  QLineEdit* namebox() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }
  QCompleter* namecompleter_ = nullptr;
};

} // namespace

QFileDialog* newfiledialog(QWidget* parent, QFileDialog::AcceptMode mode,
                           const QStringList& filters) {
  auto* dialog = new TFileDialog(parent);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  dialog->setAcceptMode(mode);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setDirectory(QDir::currentPath());
  // Qt matches "*.*" literally, which hides every name without a dot: the dialog filters with
  // "*" and shows the caption as written.
  QStringList patterns = filters;
  for (QString& filter : patterns)
    filter.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
  dialog->setNameFilters(patterns);
  if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
    for (int i = 0; i < combo->count() && i < filters.size(); ++i)
      combo->setItemText(i, filters[i]);
  }
  return dialog;
}

} // namespace platform

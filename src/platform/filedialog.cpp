#include "platform/filedialog.h"

#include <QComboBox>

namespace platform {

QFileDialog* newfiledialog(QWidget* parent, QFileDialog::AcceptMode mode,
                           const QStringList& filters) {
  auto* dialog = new QFileDialog(parent);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  dialog->setAcceptMode(mode);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setWindowModality(Qt::ApplicationModal);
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

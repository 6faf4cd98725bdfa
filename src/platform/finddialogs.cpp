#include "platform/finddialogs.h"

#include "platform/guard.h"
#include "platform/widgets.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <algorithm>
#include <initializer_list>

namespace platform {

namespace {

// The characters of a text: a surrogate pair (an emoji, a rare Chinese character) is one.
qsizetype characters(QStringView text) {
  qsizetype n = 0;
  for (const QChar c : text)
    n += !c.isLowSurrogate();
  return n;
}

// text cut to its first kMaxText characters.
QString limited(const QString& text) {
  qsizetype n = 0, i = 0;
  for (; i < text.size(); ++i) {
    if (text[i].isLowSurrogate()) continue;
    if (n++ == TFindDialog::kMaxText) break;
  }
  return text.left(i);
}

// The box's own length limit counts UTF-16 units; the texts' limit counts characters. What
// goes beyond it is cut, as the box's own limit would cut it.
class CharacterLimit final : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString& text, int& pos) const override {
    if (characters(text) > TFindDialog::kMaxText) {
      text = limited(text);
      pos = std::min(pos, static_cast<int>(text.size()));
    }
    return Acceptable;
  }
};

QLineEdit* makeedit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(2 * TFindDialog::kMaxText);
  edit->setValidator(new CharacterLimit(edit));
  edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 32);
  return edit;
}

} // namespace

TFindDialog::TFindDialog(QWidget* owner) : TFindDialog(owner, false) {}

// Laid out as the familiar boxes are: the texts and the two check boxes on the left, the
// buttons stacked on the right, Find Next on top and Cancel at the bottom.
TFindDialog::TFindDialog(QWidget* owner, bool replace) : QDialog(owner) {
  setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
  setModal(false);

  findE = makeedit(this);
  if (replace) replaceE = makeedit(this);
  wwCB = new QCheckBox(QStringLiteral("Match &whole word only"), this);
  mcCB = new QCheckBox(QStringLiteral("Match &case"), this);
  findnextB = new QPushButton(QStringLiteral("&Find Next"), this);
  if (replace) {
    replaceB = new QPushButton(QStringLiteral("&Replace"), this);
    replaceallB = new QPushButton(QStringLiteral("Replace &All"), this);
  }
  cancelB = new QPushButton(QStringLiteral("Cancel"), this);

  auto* texts = new QGridLayout;
  texts->addWidget(makelabel(this, QStringLiteral("Fi&nd what:"), findE), 0, 0);
  texts->addWidget(findE, 0, 1);
  if (replace) {
    texts->addWidget(makelabel(this, QStringLiteral("Re&place with:"), replaceE), 1, 0);
    texts->addWidget(replaceE, 1, 1);
  }
  auto* left = new QVBoxLayout;
  left->addLayout(texts);
  left->addStretch(1);
  left->addWidget(wwCB);
  left->addWidget(mcCB);

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {findnextB, replaceB, replaceallB}) {
    if (b) buttons->addWidget(b);
  }
  buttons->addStretch(1);
  buttons->addWidget(cancelB);

  auto* all = new QHBoxLayout(this);
  all->addLayout(left, 1);
  all->addSpacing(6);
  all->addLayout(buttons);
  all->setSizeConstraint(QLayout::SetFixedSize);

  // Enter presses Find Next, as in the familiar boxes; a button that has the focus takes
  // Enter for itself while it has it.
  findnextB->setDefault(true);
  QWidget* previous = nullptr;
  for (QWidget* next : std::initializer_list<QWidget*>{findE, replaceE, wwCB, mcCB, findnextB,
                                                       replaceB, replaceallB, cancelB}) {
    if (!next) continue;
    if (previous) setTabOrder(previous, next);
    previous = next;
  }

  connect(findE, &QLineEdit::textChanged, this, guarded([this] { updatebuttons(); }));
  connect(findnextB, &QPushButton::clicked, this, guarded([this] {
            setpressed(frFindNext);
            emit OnFind();
          }));
  connect(cancelB, &QPushButton::clicked, this, guarded([this] { reject(); }));
  updatebuttons();
}

QString TFindDialog::FindText() const {
  return findE->text();
}

void TFindDialog::setFindText(const QString& text) {
  findE->setText(limited(text));
}

TFindOptions TFindDialog::Options() const {
  return pressed_ | (mcCB->isChecked() ? frMatchCase : 0u) | (wwCB->isChecked() ? frWholeWord : 0u);
}

void TFindDialog::setOptions(TFindOptions options) {
  mcCB->setChecked(options & frMatchCase);
  wwCB->setChecked(options & frWholeWord);
  pressed_ = options & (frFindNext | frReplace | frReplaceAll);
}

void TFindDialog::Execute() {
  if (!isVisible()) {
    findE->setFocus();
    findE->selectAll();
  }
  show();
  raise();
  activateWindow();
}

void TFindDialog::done(int result) {
  const bool active = isActiveWindow();
  QDialog::done(result);
  // The window the dialog belongs to takes the keyboard again, as a desktop does it when an
  // owned box closes; without a window manager nothing would.
  if (active && parentWidget()) parentWidget()->window()->activateWindow();
  emit OnClose();
}

// Nothing can be found while there is nothing to find.
void TFindDialog::updatebuttons() {
  const bool any = !findE->text().isEmpty();
  for (QPushButton* b : {findnextB, replaceB, replaceallB}) {
    if (b) b->setEnabled(any);
  }
}

TReplaceDialog::TReplaceDialog(QWidget* owner) : TFindDialog(owner, true) {
  connect(replaceB, &QPushButton::clicked, this, guarded([this] {
            setpressed(frReplace);
            emit OnReplace();
          }));
  connect(replaceallB, &QPushButton::clicked, this, guarded([this] {
            setpressed(frReplaceAll);
            emit OnReplace();
          }));
}

QString TReplaceDialog::ReplaceText() const {
  return replaceE->text();
}

void TReplaceDialog::setReplaceText(const QString& text) {
  replaceE->setText(limited(text));
}

} // namespace platform

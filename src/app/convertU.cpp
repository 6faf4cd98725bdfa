#include "convertU.h"

#include "engine/pairs.h"
#include "platform/guard.h"
#include "platform/paneltext.h"
#include "platform/shellutil.h"
#include "platform/widgets.h"
#include "settings/settings.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <algorithm>
#include <functional>
#include <utility>

TConvertF* ConvertF = nullptr;

using platform::placed;
using platform::TCaptionRoom;

namespace {

const QString kDesignCaption = QStringLiteral("(character 1 and character 2)");

// A pair's stored form holds Windows-1252 characters only: a box refuses any other character,
// typed, pasted or entered through an input method, and says why.
class PairCharacters final : public QValidator {
public:
  PairCharacters(std::function<void(const QString&)> refused, QObject* parent)
      : QValidator(parent), refused_(std::move(refused)) {}
  State validate(QString& text, int&) const override {
    QString character;
    if (platform::pairfromqt(text, &character)) return Acceptable;
    refused_(character);
    return Invalid;
  }

private:
  std::function<void(const QString&)> refused_;
};

QLineEdit* makebox(QWidget* parent, QPoint at) {
  auto* box = new QLineEdit(parent);
  box->setMaxLength(2);
  box->setGeometry(QRect(at, QSize(25, 21)));
  return box;
}

// The box shows its sequence's Windows-1252 characters.
void setbox(QLineEdit* box, const std::string& stored) {
  std::string chars = TConvertF::boxchars(box);
  struct Ignore final : engine::PairErrorSink {
    // A damaged value ended the program at start-up; what reaches here decodes.
    void report(std::string_view) override {}
    void requesttermination() override {}
  } ignore;
  engine::decodepair(stored, chars, ignore);
  box->setText(platform::pairtoqt(chars));
}

} // namespace

TConvertF::TConvertF(QWidget* parent)
    : TOptionDialog(parent, QStringLiteral("Convert options"), QPoint(250, 141), QSize(304, 279)) {
  setFont(platform::fittingfont({{"From:", 32},
                                 {"To:", 32},
                                 {"From Panel 1 to panel 2", 257},
                                 {"\"carriage return\" and \"line feed\"", 201},
                                 {"Cancel", 75, TCaptionRoom::button}}));

  // The two group boxes, one per conversion, alike but for their place: a From row and a To
  // row, each a label, a box and the words that describe what the box holds. The boxes' design
  // texts are replaced by the settings' at every opening.
  struct Row {
    QLabel* TConvertF::*label;
    QLineEdit* TConvertF::*box;
    QLabel* TConvertF::*words;
    const char* design;
  };
  struct Group {
    QGroupBox* TConvertF::*group;
    const char* caption;
    int top;
    Row from, to;
  };
  static constexpr Group groups[] = {
      {&TConvertF::p12gb,
       "From Panel 1 to panel 2",
       16,
       {&TConvertF::Label1, &TConvertF::f12E, &TConvertF::f12L, ", "},
       {&TConvertF::Label2, &TConvertF::t12E, &TConvertF::t12L, ","}},
      {&TConvertF::GroupBox1,
       "From Panel 1 to panel 3",
       128,
       {&TConvertF::Label3, &TConvertF::f13E, &TConvertF::f13L, ", "},
       {&TConvertF::Label5, &TConvertF::t13E, &TConvertF::t13L, " "}},
  };
  for (const Group& g : groups) {
    QGroupBox* group = this->*g.group = placed(new QGroupBox(QString::fromLatin1(g.caption), this),
                                               {16, g.top, 273, 97});
    int y = 32;
    for (const auto& [row, caption] : {std::pair{g.from, "From:"}, std::pair{g.to, "To:"}}) {
      this->*row.label =
          placed(platform::makelabel(group, QString::fromLatin1(caption)), QPoint(8, y + 8));
      QLineEdit* box = this->*row.box = makebox(group, {40, y});
      box->setText(QString::fromLatin1(row.design));
      this->*row.words = placed(platform::makelabel(group, kDesignCaption), QPoint(72, y + 8));
      y += 32;
    }
  }

  // The reason a box refused a character, in the room between the groups and the buttons.
  refusedL = placed(platform::makelabel(this, QString()), QPoint(16, 224));
  for (QLineEdit* box : {f12E, t12E, f13E, t13E}) {
    box->setValidator(new PairCharacters(
        [this](const QString& character) { platform::runguarded([&] { refuse(character); }); },
        box));
    connect(box, &QLineEdit::textChanged, this, [this] { refusedL->clear(); });
  }

  saveconvoptB = placed(platform::makebutton(this, QStringLiteral("Save")), {37, 240, 75, 25});
  cancelconvopt = placed(platform::makebutton(this, QStringLiteral("Cancel")), {133, 240, 75, 25});
  converthelpB = makehelpbutton({229, 240, 33, 25});
  settaborder({f12E, t12E, f13E, t13E, saveconvoptB, cancelconvopt, converthelpB});

  connect(saveconvoptB, &QPushButton::clicked, this,
          platform::guarded(this, &TConvertF::saveconvoptBClick));
  connect(cancelconvopt, &QPushButton::clicked, this,
          platform::guarded(this, &TConvertF::cancelconvoptClick));
  connect(converthelpB, &QPushButton::clicked, this,
          platform::guarded(this, &TConvertF::converthelpBClick));
  previewkeys();
}

TConvertF::~TConvertF() {
  if (ConvertF == this) ConvertF = nullptr;
}

std::string TConvertF::boxchars(const QLineEdit* box) {
  return platform::pairfromqt(box->text()).value_or(std::string());
}

void TConvertF::describebox(const QLineEdit* box, QLabel* label) {
  label->setText(platform::pairtoqt(engine::describechars(boxchars(box))));
  label->adjustSize();
}

void TConvertF::refuse(const QString& character) {
  refusedL->setText(
      QStringLiteral("\u201C%1\u201D refused: pairs hold Windows-1252 characters only.")
          .arg(character));
  // One line in the room there is: a smaller font where the dialog's is too wide.
  QFont f = font();
  const int room = width() - 4 - refusedL->x();
  for (int k = 0; k < 8; ++k) {
    const int wide = QFontMetrics(f).horizontalAdvance(refusedL->text());
    if (wide <= room) break;
    const double scale = 0.95 * room / wide;
    if (f.pointSizeF() > 0)
      f.setPointSizeF(std::max(4.0, f.pointSizeF() * scale));
    else
      f.setPixelSize(std::max(5, static_cast<int>(f.pixelSize() * scale)));
  }
  refusedL->setFont(f);
  refusedL->adjustSize();
}

void TConvertF::showEvent(QShowEvent* event) {
  TOptionDialog::showEvent(event);
  platform::runguarded([this] { FormShow(); });
}

void TConvertF::FormShow() {
  saveconvoptB->setFocus();
  refusedL->clear();
  setbox(f12E, settings.f12);
  setbox(t12E, settings.t12);
  setbox(f13E, settings.f13);
  setbox(t13E, settings.t13);
  describebox(f12E, f12L);
  describebox(t12E, t12L);
  describebox(f13E, f13L);
  describebox(t13E, t13L);
}

bool TConvertF::controlkeypress(QWidget* control, QKeyEvent* key) {
  const int code = key->key();
  if (control == f12E)
    f12EKeyPress(code);
  else if (control == t12E)
    t12EKeyPress(code);
  else if (control == f13E)
    f13EKeyPress(code);
  else if (control == t13E)
    t13EKeyPress(code);
  else
    return false;
  // Enter is a box's own key: it puts a line break into the box and does nothing else.
  return code == Qt::Key_Return || code == Qt::Key_Enter;
}

void TConvertF::controlkeyup(QWidget* control) {
  if (control == f12E)
    f12EKeyUp();
  else if (control == t12E)
    t12EKeyUp();
  else if (control == f13E)
    f13EKeyUp();
  else if (control == t13E)
    t13EKeyUp();
}

// Every key released in a box, also one that changed nothing, describes the box anew.
void TConvertF::f12EKeyUp() {
  describebox(f12E, f12L);
}
void TConvertF::t12EKeyUp() {
  describebox(t12E, t12L);
}
void TConvertF::f13EKeyUp() {
  describebox(f13E, f13L);
}
void TConvertF::t13EKeyUp() {
  describebox(t13E, t13L);
}

// Enter makes the box's whole text a carriage return and a line feed: a line break as a
// sequence.
void TConvertF::enterbreak(QLineEdit* box, int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) box->setText(QStringLiteral("\r\n"));
}
void TConvertF::f12EKeyPress(int key) {
  enterbreak(f12E, key);
}
void TConvertF::t12EKeyPress(int key) {
  enterbreak(t12E, key);
}
void TConvertF::f13EKeyPress(int key) {
  enterbreak(f13E, key);
}
void TConvertF::t13EKeyPress(int key) {
  enterbreak(t13E, key);
}

void TConvertF::saveconvoptBClick() {
  accept();
}

void TConvertF::cancelconvoptClick() {
  reject();
}

void TConvertF::converthelpBClick() {
  // Four lines, each followed by a line break (the desktop's own).
  infomsg(QStringLiteral("- You can enter up to 2 characters in one field\n"
                         "- Next to the edit boxes a small explanation will appear as you type\n"
                         "- You can convert from panel 1 to 2 and from panel 1 to 3 at same "
                         "time\n"
                         "- Tip: hit \"enter\" while you are in a box, to enter an enter\n"));
}

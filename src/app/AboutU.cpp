#include "AboutU.h"

#include "platform/guard.h"
#include "platform/memo.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kNoticeWidth = 43;

// A notice line: an asterisk, the words, and asterisks up to the last column; words that leave
// two columns end with a blank and one asterisk.
std::string framed(std::string_view words) {
  std::string line = "*";
  line += words;
  if (line.size() + 2 == kNoticeWidth) line += ' ';
  line.resize(kNoticeWidth, '*');
  return line;
}

QFont fixedpitchfont() {
  QFont font;
  font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                    QStringLiteral("Cousine"), QStringLiteral("DejaVu Sans Mono")});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(13);
  return font;
}

} // namespace

TAboutF::TAboutF(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("About..."));
  setWindowIcon(QIcon(QStringLiteral(":/lexitally.png")));
  setFixedSize(kClientSize);

  ProgramL = new QLabel(QStringLiteral("Program name"), this);
  ProgramL->setTextFormat(Qt::PlainText);
  QFont big = ProgramL->font();
  big.setBold(true);
  big.setPixelSize(20);
  ProgramL->setFont(big);
  ProgramL->setGeometry(24, 24, 138, 24);

  VersionL = new QLabel(QStringLiteral("Version"), this);
  VersionL->setTextFormat(Qt::PlainText);
  VersionL->setGeometry(24, 56, 35, 13);

  aboutM = new platform::TMemo(this);
  aboutM->setGeometry(24, 80, 433, 161);
  aboutM->setreadonly(true);
  aboutM->setFont(fixedpitchfont());
  QPalette silver = aboutM->palette();
  silver.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
  silver.setColor(QPalette::Text, Qt::black);
  aboutM->setPalette(silver);

  CloseB = new QPushButton(QStringLiteral("Close"), this);
  CloseB->setGeometry(384, 258, 75, 25);
  connect(CloseB, &QPushButton::clicked, this, platform::guarded(this, &TAboutF::CloseBClick));

  setTabOrder(CloseB, aboutM);
  CloseB->setFocus();

  // Key preview: the dialog sees every key before the control that has the focus.
  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>())
    child->installEventFilter(this);

  platform::runguarded([this] { FormCreate(); });
}

std::vector<std::string> TAboutF::noticelines() {
  constexpr std::string_view kWords[] = {
      "LEXITALLY COUNTS CHARACTERS AND WORDS",
      "AND CONVERTS ONE SEQUENCE INTO ANOTHER",
      "HELP: PRESS F1, QUICK HELP: CTRL+F1",
      "NO WARRANTY: KEEP COPIES OF YOUR TEXTS",
  };
  std::vector<std::string> lines{std::string(29, '*')};
  for (std::string_view words : kWords)
    lines.push_back(framed(words));
  lines.push_back(std::string(21, '*'));
  lines.emplace_back();
  return lines;
}

void TAboutF::FormCreate() {
  ProgramL->setText(QStringLiteral("Lexitally"));
  VersionL->setText(QStringLiteral("Version " LEXITALLY_VERSION));
  VersionL->adjustSize(); // the label grows with its caption
  // The lines go in one after another at the end. The dialog lives as long as the program,
  // so this runs once.
  for (const std::string& line : noticelines())
    aboutM->appendtext(line + "\r\n", platform::TMemo::Undo::forget);
}

void TAboutF::CloseBClick() {
  accept();
}

bool TAboutF::FormKeyPress(QKeyEvent* key) {
  if (key->key() != Qt::Key_Escape) return false;
  reject();
  return true;
}

bool TAboutF::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  bool consumed = false;
  platform::runguarded([&] { consumed = FormKeyPress(static_cast<QKeyEvent*>(event)); });
  return consumed;
}

void TAboutF::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on the screen, not over the main window.
  if (const QScreen* screen = this->screen()) {
    const QRect frame = frameGeometry();
    move(screen->availableGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
  }
}

// Files in their own encoding and line ends (issue 17), as the user meets them: opening and
// saving through the file dialogs, the question before a text is saved in an encoding that
// cannot hold it, the status bar's format field and the Encoding menu it opens (also under
// File), and an exchange that moves each text with its format.
#include "app/MyStatusBar.h"
#include "engine/encoding.h"
#include "files_window.h"
#include "platform/memo.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

using namespace std::string_literals;
using filestest::ModalScript;
using filestest::readfile;
using filestest::writefile;

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

class EncodingTest : public filestest::FilesTest {
protected:
  void open1(const QString& file) {
    ModalScript answers({filestest::choose(file)});
    shortcut(Qt::Key_O);
    EXPECT_EQ(answers.seen().size(), 1u) << file.toStdString();
  }
  // Panel 1 saved over `file` through Ctrl+S and the overwrite question, then the boxes of
  // `more`; what was seen.
  std::vector<filestest::Seen> save1(const QString& file,
                                     std::vector<ModalScript::Step> more = {}) {
    std::vector<ModalScript::Step> steps = {filestest::choose(file),
                                            filestest::press(QMessageBox::Yes)};
    steps.insert(steps.end(), more.begin(), more.end());
    ModalScript answers(steps);
    shortcut(Qt::Key_S);
    return answers.seen();
  }
  // A click on the status bar's format field, then on each item of the path in the menus it
  // opens; an empty path looks at the open menu (seen) and closes it.
  void clickfield(std::vector<QAction*> path, const std::function<void()>& seen = {}) {
    reactivate();
    std::size_t next = 0;
    QMenu* menu = w->Encoding1;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      if (!menu->isVisible()) return;
      if (path.empty() && seen) {
        seen();
        menu->close();
        return;
      }
      if (next == path.size()) return;
      QAction* item = path[next++];
      QMenu* sub = item->menu();
      filestest::clickitem(menu, item);
      if (sub) menu = sub;
    });
    driver.start();
    QTest::mouseClick(w->stb1->formatfield(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return next == path.size() && !menu->isVisible(); }, 10000));
    driver.stop();
    reactivate();
  }
  static QAction* item(QMenu* menu, const char* caption) {
    for (QAction* action : menu->actions())
      if (action->text() == QString::fromUtf8(caption)) return action;
    ADD_FAILURE() << "no item " << caption;
    return nullptr;
  }
};

// Open and save unchanged: the same bytes, for every encoding and line-end style; a file with
// mixed line ends comes back in its most frequent style. The field names each format.
TEST_F(EncodingTest, AFileOpenedAndSavedUnchangedKeepsItsBytes) {
  struct Case {
    const char* what;
    std::string bytes;
    QString format;
    std::string saved = {}; // when not the same bytes
  };
  const std::vector<Case> cases = {
      {"UTF-8", "caf\xC3\xA9 \xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82\r\n\xF0\x9F\x98\x80\r\n",
       "UTF-8" + kDot + "CR LF"},
      {"UTF-8 with a mark, LF",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9\nend\n",
       "UTF-8 BOM" + kDot + "LF"},
      {"Windows-1252", "caf\xE9 \x80 na\xEFve\r\n", "Windows-1252" + kDot + "CR LF"},
      {"UTF-16 LE",
       "\xFF\xFE"
       "c\0\xE9\0\r\0\n\0\x87\x65"s,
       "UTF-16 LE" + kDot + "CR LF"},
      {"UTF-16 BE", "\xFE\xFF\0c\0\xE9\0\n\x65\x87"s, "UTF-16 BE" + kDot + "LF"},
      {"LF", "one\ntwo\n", "UTF-8" + kDot + "LF"},
      {"CR", "one\rtwo\r", "UTF-8" + kDot + "CR"},
      {"NULs and odd bytes", "MZ\0\x90\x03\0\xFF\xFE\r\n\x81"s, "Windows-1252" + kDot + "CR LF"},
      {"UTF-8 with one damaged byte", "caf\xC3\xA9 d\xE9j\xC3\xA0 \xE6\x96\x87\n",
       "UTF-8" + kDot + "LF"},
      {"mixed line ends", "a\nb\nc\r\nd\n", "UTF-8" + kDot + "LF", "a\nb\nc\nd\n"},
  };
  const QString file = path("file.txt");
  for (const Case& c : cases) {
    ASSERT_TRUE(writefile(file, c.bytes));
    open1(file);
    EXPECT_EQ(w->stb1->formattext(), c.format) << c.what;
    EXPECT_EQ(save1(file).size(), 2u) << c.what;
    EXPECT_EQ(readfile(file), c.saved.empty() ? c.bytes : c.saved) << c.what;
  }
  // A text from no file is UTF-8 with CR LF.
  restart();
  EXPECT_EQ(w->stb1->formattext(), "UTF-8" + kDot + "CR LF");
}

// A character Windows-1252 cannot hold, entered into a Windows-1252 file's panel: saving asks;
// No keeps the old file, Yes writes UTF-8 and the panel becomes UTF-8.
TEST_F(EncodingTest, SavingACharacterTheEncodingCannotHoldAsksForUtf8) {
  const QString file = path("latin.txt");
  const std::string bytes = "caf\xE9\n";
  ASSERT_TRUE(writefile(file, bytes));
  open1(file);
  ASSERT_EQ(w->stb1->formattext(), "Windows-1252" + kDot + "LF");
  // The panel's text is UTF-8: the character goes in as its UTF-8 bytes.
  w->Memo1->setselstart(w->Memo1->length());
  w->Memo1->replaceselection("\xE6\x96\x87");
  const QString question =
      "The text holds characters that Windows-1252 cannot hold. Save it as UTF-8 instead?";
  {
    const std::vector<filestest::Seen> seen = save1(file, {filestest::press(QMessageBox::Cancel)});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].caption, "Lexitally");
    EXPECT_EQ(seen[2].text, question);
  }
  EXPECT_EQ(readfile(file), bytes);
  EXPECT_EQ(w->stb1->status(), "Cancelled saving");
  EXPECT_EQ(w->stb1->formattext(), "Windows-1252" + kDot + "LF");
  {
    const std::vector<filestest::Seen> seen = save1(file, {filestest::press(QMessageBox::Yes)});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].text, question);
  }
  EXPECT_EQ(readfile(file), "caf\xC3\xA9\n\xE6\x96\x87");
  EXPECT_EQ(w->stb1->formattext(), "UTF-8" + kDot + "LF");
}

// An exchange moves each text with its format; the field follows the current panel.
TEST_F(EncodingTest, AnExchangeMovesEachTextWithItsFormat) {
  const QString file = path("latin.txt");
  ASSERT_TRUE(writefile(file, "caf\xE9\n"));
  open1(file);
  w->Memo2->setText("two");
  click(w->B2on1);
  EXPECT_EQ(w->Memo1->format(), engine::FileFormat{});
  EXPECT_EQ(w->Memo2->format(),
            (engine::FileFormat{engine::FileEncoding::windows1252, engine::LineEnd::lf}));
  click(w->Memo1);
  EXPECT_EQ(w->stb1->formattext(), "UTF-8" + kDot + "CR LF");
  click(w->Memo2);
  EXPECT_EQ(w->stb1->formattext(), "Windows-1252" + kDot + "LF");
  // Panel 2 saves the file's text in the file's format.
  ModalScript answers({filestest::choose(path("two.txt"))});
  shortcut(Qt::Key_T);
  EXPECT_EQ(readfile(path("two.txt")), "caf\xE9\n");
}

// The Encoding menu through the status bar's field and through File: reopening in another
// encoding, the line ends, and saving in an encoding chosen there.
TEST_F(EncodingTest, TheFieldsMenuReopensSavesAndSetsLineEnds) {
  const QString file = path("text.txt");
  ASSERT_TRUE(writefile(file, "caf\xC3\xA9\r\n"));
  // A panel from no file cannot be reopened.
  w->Memo1->setText("x");
  bool reopen = true;
  clickfield({}, [&] { reopen = w->Reopenwith1->isEnabled(); });
  EXPECT_FALSE(reopen);
  open1(file);
  clickfield({w->Reopenwith1->menuAction(), item(w->Reopenwith1, "&Windows-1252")});
  EXPECT_EQ(w->Memo1->text(), "caf\xC3\x83\xC2\xA9\r\n");
  EXPECT_EQ(w->stb1->formattext(), "Windows-1252" + kDot + "CR LF");
  clickmenu(
      {w->Encoding1->menuAction(), w->Reopenwith1->menuAction(), item(w->Reopenwith1, "&UTF-8")});
  EXPECT_EQ(w->Memo1->text(), "caf\xC3\xA9\r\n");

  // Line ends LF, then saved as it is.
  clickmenu({w->Encoding1->menuAction(), w->Lineends1->menuAction(),
             item(w->Lineends1, "&LF (Linux, macOS)")});
  EXPECT_EQ(w->stb1->formattext(), "UTF-8" + kDot + "LF");
  save1(file);
  EXPECT_EQ(readfile(file), "caf\xC3\xA9\n");

  // Save with encoding: the format first, then the save dialog.
  ModalScript answers({filestest::choose(path("utf16.txt"))});
  clickfield({w->Savewith1->menuAction(), item(w->Savewith1, "UTF-16 &LE with BOM")});
  EXPECT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(readfile(path("utf16.txt")), "\xFF\xFE"
                                         "c\0a\0f\0\xE9\0\n\0"s);
  EXPECT_EQ(w->stb1->formattext(), "UTF-16 LE" + kDot + "LF");
}

} // namespace

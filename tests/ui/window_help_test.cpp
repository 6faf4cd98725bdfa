// The Help menu as the user meets it: quick help, the help file or the program's own help
// page, the web address, and the About dialog.
#include "app/AboutU.h"
#include "app/helpfile.h"
#include "app/helpwindow.h"
#include "platform/application.h"
#include "platform/helpview.h"
#include "platform/memo.h"
#include "urlcatcher.h"
#include "window_util.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

using testutil::ModalDriver;
using testutil::UrlCatcher;
using windowtest::WindowTest;

namespace {

// Creates any missing parent folders, then writes the content. It returns true only when the file
// opened and every byte was written. The default content is a small HTML page, because these tests
// only need the file to exist.
bool writefile(const QString& path, const QByteArray& content = "<html></html>") {
  // The result is not checked here; a folder that cannot be made shows up as a failed open below.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // The write runs only if the open succeeded. Comparing the written count with the size catches a
  // partial write.
  return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The window with a current folder of its own, where a help file may lie, and the program's
// help page in the program folder as a build tree keeps it.
class HelpTest : public WindowTest {
protected:
  // The base SetUp runs first so the window exists. Then the current folder becomes a fresh
  // temporary one, so a help file in the current folder is only ever one that a case put there.
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(cwd.isValid());
    // The old folder is recorded before switching, so TearDown can restore it.
    previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
  }
  // Undoes SetUp in reverse order: the current folder is restored before the base fixture is torn
  // down.
  void TearDown() override {
    QDir::setCurrent(previous);
    WindowTest::TearDown();
  }
  // The help file name that the Help cases place in, or leave out of, the current folder.
  QString chm() const { return QDir(cwd.path()).filePath("lexitally.chm"); }
  // The program's help page, under the base fixture's dir, in the help subfolder.
  QString page() const { return dir.filePath("help/index.html"); }

  // QTemporaryDir deletes its folder, with all the files the cases wrote, when the fixture is
  // destroyed.
  QTemporaryDir cwd;
  QString previous;
};

// The notice as the user reads it, each line ended by a line break.
const std::string kAboutNotice = "*****************************\r\n"
                                 "*LEXITALLY COUNTS CHARACTERS AND WORDS*****\r\n"
                                 "*AND CONVERTS ONE SEQUENCE INTO ANOTHER****\r\n"
                                 "*HELP: PRESS F1, QUICK HELP: CTRL+F1*******\r\n"
                                 "*NO WARRANTY: KEEP COPIES OF YOUR TEXTS****\r\n"
                                 "*********************\r\n"
                                 "\r\n";

} // namespace

// The driver presses Ok on each modal box it sees, so the test never blocks. Exactly one box is
// expected.
TEST_F(HelpTest, QuickHelpShowsItsThreeLinesInAnInformationBox) {
  ModalDriver driver([](QWidget* box) { testutil::pressbutton(box, QMessageBox::Ok); });
  press(Qt::Key_F1, Qt::ControlModifier);
  EXPECT_EQ(driver.seen(), 1);
  EXPECT_EQ(driver.caption(), "Information");
  EXPECT_EQ(driver.icon(), QMessageBox::Information);
  EXPECT_EQ(driver.text(),
            "1. Check the options and set them as preferred.\n"
            "2. Either open a text-file or paste a text or create a text in panel 1.\n"
            "3. Execute one of the main tasks by hitting the count or convert button!\n");
}

TEST_F(HelpTest, HelpOpensTheHelpFileOfTheCurrentFolderOrElseTheProgramsPage) {
  // Which target a case expects Help to open: the file in the current folder, the program's page,
  // or the help window built into the program.
  enum Opens { helpfile, helppage, ownwindow };
  struct Case {
    const char* what;
    bool chmfile, chmfolder, helppage;
    Opens opens;
  };
  const Case cases[] = {
      {"a help file in the current folder", true, false, true, helpfile},
      {"no help file: the program's page", false, false, true, helppage},
      {"a folder of that name is no help file", false, true, true, helppage},
      // The program file alone (issue 19).
      {"neither: the page built into the program", false, false, false, ownwindow},
  };
  // All cases share one window and one current folder. Each case therefore first removes a help
  // file, a folder with that name, and the page left by earlier cases.
  for (const Case& c : cases) {
    QFile::remove(chm());
    QDir(chm()).removeRecursively();
    QFile::remove(page());
    if (c.chmfile) {
      ASSERT_TRUE(writefile(chm()));
    }
    if (c.chmfolder) {
      ASSERT_TRUE(QDir().mkpath(chm()));
    }
    if (c.helppage) {
      ASSERT_TRUE(writefile(page()));
    }

    // Opening a help file or page shows up in catcher.urls for the file scheme. The own window
    // shows up as a THelpWindow child instead.
    UrlCatcher catcher({"file"});
    // F1 and the menu item each ask for help once, which is why two URLs are expected below.
    press(Qt::Key_F1);                                               // from panel 1
    w->HelpMI->trigger();                                            // Help > Help
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.what; // no message of its own
    // findChild returns null while the window has never created its own help window.
    auto* own = w->findChild<THelpWindow*>();
    if (c.opens == ownwindow) {
      EXPECT_TRUE(catcher.urls.isEmpty()) << c.what;
      ASSERT_NE(own, nullptr);
      EXPECT_TRUE(own->isVisible());
      EXPECT_TRUE(own->view->text().contains("Getting started"));
      own->close();
      // The own window is closed so the next case finds it hidden. The check below accepts either
      // null or hidden.
      continue;
    }
    EXPECT_TRUE(own == nullptr || !own->isVisible()) << c.what;
    const QString expected = c.opens == helppage ? page() : chm();
    ASSERT_EQ(catcher.urls.size(), 2) << c.what;
    // Both sides go through QFileInfo::absoluteFilePath, so a relative and an absolute form of the
    // same file compare equal.
    for (const QUrl& url : catcher.urls)
      EXPECT_EQ(QFileInfo(url.toLocalFile()).absoluteFilePath(),
                QFileInfo(expected).absoluteFilePath())
          << c.what;
  }
}

// Qt's offscreen platform has no desktop services: opening the page fails there, as it does on a
// desktop without a program for it (issue 19).
TEST_F(HelpTest, APageThatTheDesktopCannotOpenShowsInTheOwnHelpWindow) {
  // On any other platform the desktop might really open the page, and the fallback would never
  // run.
  if (QGuiApplication::platformName() != QStringLiteral("offscreen"))
    GTEST_SKIP() << "needs a platform without desktop services";
  ASSERT_TRUE(writefile(page()));
  // With the page present, the failed open must still end in the own help window, not in a
  // message.
  press(Qt::Key_F1);
  auto* own = w->findChild<THelpWindow*>();
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->isVisible());
  EXPECT_TRUE(own->view->text().contains("Getting started"));
  own->close();
}

TEST_F(HelpTest, GoToWebsiteOpensTheBuildsAddressOrElseTheAboutSectionOfTheHelpPage) {
  UrlCatcher catcher({"file", "http", "https"});
  // The site address fixed at build time; an empty value means the build has none.
  const QString built = QStringLiteral(LEXITALLY_WEBSITE);
  w->Gotowebsite1->trigger(); // no help page in this program folder
  if (built.isEmpty()) {
    // The About section in the program's own help window (issue 19).
    EXPECT_TRUE(catcher.urls.isEmpty());
    auto* own = w->findChild<THelpWindow*>();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isVisible());
    // A scroll value above zero, plus an anchor rectangle inside the viewport, means the about
    // section was scrolled into view.
    EXPECT_GT(own->view->verticalScrollBar()->value(), 0);
    const QRect about = own->view->anchorrect("about");
    EXPECT_GE(about.top(), 0);
    EXPECT_LT(about.bottom(), own->view->viewport()->height());
    own->close();
  } else {
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl(built));
  }

  // With a page beside the program and no built address, the second trigger opens that page at its
  // about fragment. It does not use the own window.
  ASSERT_TRUE(writefile(page()));
  catcher.urls.clear();
  w->Gotowebsite1->trigger();
  ASSERT_EQ(catcher.urls.size(), 1);
  if (built.isEmpty()) {
    EXPECT_EQ(catcher.urls[0].toLocalFile(), QFileInfo(page()).absoluteFilePath());
    EXPECT_EQ(catcher.urls[0].fragment(), "about");
  } else {
    EXPECT_EQ(catcher.urls[0], QUrl(built));
  }
}

// A plain test with no window: setprogramfile stands the program at each case's path. helppage is
// checked before the page exists (empty) and after (its absolute path). The cases cover
// share/lexitally/help for an installed program and help beside it in a build tree.
TEST(HelpPage, IsFoundBesideAnInstalledProgramAndInTheBuildTree) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  struct Case {
    const char* what;
    QString programfile, page;
  };
  const Case cases[] = {
      {"installed", root.filePath("usr/bin/lexitally"),
       root.filePath("usr/share/lexitally/help/index.html")},
      {"build tree", root.filePath("build/lexitally"), root.filePath("build/help/index.html")},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(writefile(c.programfile, "program"));
    platform::setprogramfile(c.programfile);
    EXPECT_EQ(helppage(), QString()) << c.what;
    ASSERT_TRUE(writefile(c.page));
    EXPECT_EQ(helppage(), QFileInfo(c.page).absoluteFilePath()) << c.what;
  }
  // Clears the program file the cases set, so it does not carry over into later tests.
  platform::setprogramfile(QString());
}

// The page that the build puts beside the program explains every command with its key, the
// dialogs, and every file of the program.
TEST_F(WindowTest, TheHelpPageExplainsEveryCommandKeyAndFile) {
  // The page's path comes from the build as LEXITALLY_BUILT_HELP_PAGE.
  QFile file(QStringLiteral(LEXITALLY_BUILT_HELP_PAGE));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QString page = QString::fromUtf8(file.readAll());
  // &amp; is decoded last. Decoding it first would turn a written "&amp;gt;" into "&gt;" and then
  // into ">".
  page.replace("&gt;", ">").replace("&lt;", "<").replace("&amp;", "&");

  const std::vector<QAction*> commands = {w->OpenBrowse,  w->Openlast1,    w->SaveBrowse,
                                          w->SaveBrowse2, w->Exit2,        w->CountMI,
                                          w->ConvertMI,   w->Copy1,        w->Paste1,
                                          w->Cut1,        w->Undoedit1,    w->Crop1,
                                          w->UndoMI,      w->Selectall1,   w->Workdirectory1,
                                          w->wlMI,        w->cntoptionsMI, w->ConvertoptionsMI,
                                          w->SearchMI,    w->ReplaceMI,    w->qhelpMI,
                                          w->HelpMI,      w->Gotowebsite1, w->About1,
                                          w->exit1};
  for (QAction* action : commands) {
    // Ampersands only mark access letters, so "&Find" is looked for as "Find".
    const QString caption = action->text().remove('&');
    EXPECT_TRUE(page.contains(caption)) << caption.toStdString();
    // PortableText gives forms such as "Ctrl+H". Such a key must appear inside kbd tags, and
    // actions without a shortcut skip this check.
    const QString key = action->shortcut().toString(QKeySequence::PortableText);
    if (!key.isEmpty()) {
      EXPECT_TRUE(page.contains("<kbd>" + key + "</kbd>")) << key.toStdString();
    }
  }
  // Texts with no action of their own: panels, option groups, dialog controls, keys, and every
  // file the program reads or writes.
  for (const char* text : {"Panel 1",
                           "Panel 2",
                           "Panel 3",
                           "Count options",
                           "Convert options",
                           "Match case",
                           "Whole words",
                           "Count while type",
                           "Find Next",
                           "Replace All",
                           "Esc",
                           "Shift+click",
                           "lexitally.ini",
                           "openfiles.his",
                           "openmax.his",
                           "openmaxlen.his",
                           "save1files.his",
                           "save1max.his",
                           "save1maxlen.his",
                           "save2files.his",
                           "save2max.his",
                           "save2maxlen.his",
                           "lexitally.chm",
                           "id=\"about\""})
    EXPECT_TRUE(page.contains(QString::fromLatin1(text))) << text;
}

TEST_F(WindowTest, AboutShowsNameVersionAndTheFramedNoticeOnce) {
  // noticelines is checked directly: two frame lines of 29 and 21 asterisks and a final empty
  // line. Four lines of 43 characters between them start and end with an asterisk.
  const std::vector<std::string> lines = TAboutF::noticelines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], std::string(29, '*'));
  EXPECT_EQ(lines[5], std::string(21, '*'));
  EXPECT_EQ(lines[6], "");
  for (std::size_t i = 1; i <= 4; ++i) {
    const std::string& line = lines[i];
    EXPECT_EQ(line.size(), 43u) << line;
    EXPECT_EQ(line.front(), '*') << line;
    EXPECT_EQ(line.back(), '*') << line;
    // No lowercase letter anywhere means the words are all capitals.
    EXPECT_EQ(line.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << line;
  }

  // Close, Esc and the close box close it; every opening shows the same text.
  struct Closer {
    const char* what;
    std::function<void(TAboutF*)> close;
    // The dialog result each way of closing must leave: Accepted for Close, Rejected for Esc and
    // the close box.
    int result;
  };
  const Closer closers[] = {
      {"Close", [](TAboutF* d) { QTest::mouseClick(d->CloseB, Qt::LeftButton); },
       QDialog::Accepted},
      {"Esc in the notice",
       [](TAboutF* d) {
         d->aboutM->setFocus();
         QTest::keyClick(d->aboutM, Qt::Key_Escape);
       },
       QDialog::Rejected},
      {"Esc on the button", [](TAboutF* d) { QTest::keyClick(d->CloseB, Qt::Key_Escape); },
       QDialog::Rejected},
      {"close box", [](TAboutF* d) { d->close(); }, QDialog::Rejected},
  };
  for (const Closer& c : closers) {
    std::string shown;
    bool readonly = false;
    // The callback gets every modal widget, and anything that is not the About dialog is ignored.
    ModalDriver driver([&](QWidget* modal) {
      auto* about = qobject_cast<TAboutF*>(modal);
      if (!about) return;
      // The text is taken before any key is sent, so the comparison below shows whether typing,
      // Backspace, paste or undo changed it.
      shown = about->aboutM->text();
      // Typing, pasting and deleting change nothing.
      about->aboutM->setFocus();
      QTest::keyClicks(about->aboutM, "typed");
      QTest::keyClick(about->aboutM, Qt::Key_Backspace);
      QTest::keyClick(about->aboutM, Qt::Key_V, Qt::ControlModifier);
      QTest::keyClick(about->aboutM, Qt::Key_Z, Qt::ControlModifier);
      readonly = about->aboutM->text() == shown;
      c.close(about);
    });
    w->About1->trigger();
    EXPECT_EQ(driver.seen(), 1) << c.what;
    // The same notice is expected from every opening, so earlier openings leave no trace in it.
    EXPECT_EQ(shown, kAboutNotice) << c.what;
    EXPECT_TRUE(readonly) << c.what;
    EXPECT_FALSE(w->AboutF->isVisible()) << c.what;
    EXPECT_EQ(w->AboutF->result(), c.result) << c.what;
  }
}

// Each notice line: an asterisk, the words with no blank before or after them, then asterisks
// (or a blank and one asterisk) up to the 43rd character (issue 14).
TEST_F(WindowTest, AboutNoticeLinesAreFramedAsDrawn) {
  QString shown;
  ModalDriver driver([&](QWidget* modal) {
    if (auto* about = qobject_cast<TAboutF*>(modal))
      shown = QString::fromStdString(about->aboutM->text());
    // Esc goes to whatever has the focus, so the modal loop ends even if the cast failed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  // The menu must be visible and laid out before actionGeometry gives a usable point for About.
  openmenu(w->Help1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->Help1->isVisible(); }));
  const QPoint at = w->Help1->actionGeometry(w->About1).center();
  // The pointer is moved first so the item is hovered, as a real click would find it.
  QTest::mouseMove(w->Help1, at);
  QTest::mouseClick(w->Help1, Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_EQ(driver.seen(), 1);

  const QStringList lines = shown.split("\r\n");
  ASSERT_EQ(lines.size(), 8) << shown.toStdString(); // seven lines, each ended by a line break
  EXPECT_EQ(lines[0], QString(29, '*'));
  EXPECT_EQ(lines[5], QString(21, '*'));
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], "");
  // An asterisk, then words that neither start nor end with a blank or an asterisk and hold no
  // asterisk, then either asterisks or a blank and one asterisk at the end. For example, "*HELP:
  // PRESS F1, QUICK HELP: CTRL+F1*******".
  const QRegularExpression framed(QStringLiteral(R"(^\*[^ *][^*]*[^ *](\*+| \*)$)"));
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(lines[i].size(), 43) << lines[i].toStdString();
    EXPECT_TRUE(framed.match(lines[i]).hasMatch()) << lines[i].toStdString();
  }
}

TEST_F(WindowTest, AboutDialogLooksAsDesigned) {
  TAboutF* about = w->AboutF;
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->windowTitle(), "About...");
  EXPECT_EQ(about->size(), QSize(481, 298));
  // Equal minimum and maximum sizes mean the user cannot resize the dialog.
  EXPECT_EQ(about->minimumSize(), about->maximumSize()); // fixed size
  EXPECT_FALSE(about->windowFlags() & Qt::WindowMinMaxButtonsHint);
  EXPECT_FALSE(about->windowIcon().isNull());

  EXPECT_EQ(about->ProgramL->text(), "Lexitally");
  EXPECT_EQ(about->ProgramL->geometry(), QRect(24, 24, 138, 24));
  EXPECT_TRUE(about->ProgramL->font().bold());
  EXPECT_EQ(about->ProgramL->font().pixelSize(), 20);
  EXPECT_EQ(about->VersionL->text(), "Version 2.0");
  EXPECT_EQ(about->VersionL->pos(), QPoint(24, 56));
  EXPECT_EQ(about->aboutM->geometry(), QRect(24, 80, 433, 161));
  EXPECT_EQ(about->CloseB->geometry(), QRect(384, 258, 75, 25));
  EXPECT_EQ(about->CloseB->text(), "Close");
  // No caption is cut off.
  for (QLabel* label : {about->ProgramL, about->VersionL})
    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();

  EXPECT_TRUE(about->aboutM->readonly());
  EXPECT_TRUE(QFontInfo(about->aboutM->font()).fixedPitch());
  EXPECT_EQ(about->aboutM->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
  EXPECT_TRUE(about->aboutM->verticalbar());
  // The button comes first in the tab order and has the focus when the dialog opens; every
  // notice line fits the box without wrapping: its last character stands on its first one's
  // line, to the right of it.
  std::vector<QWidget*> focus;
  std::vector<std::string> wrapped;
  // Records the focus at opening and after each of two Tabs. Expecting CloseB, aboutM and CloseB
  // shows that the two controls make up the whole tab cycle, starting at the button.
  ModalDriver driver([&](QWidget* modal) {
    focus.push_back(testutil::focuscontrol());
    for (int i = 0; i < 2; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      focus.push_back(testutil::focuscontrol());
    }
    // Walks the notice one CRLF-ended line at a time. start is the first byte of a line, and end
    // is where its break begins.
    const std::string& notice = about->aboutM->text();
    for (std::size_t start = 0, end; (end = notice.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      // The empty notice line has no character to measure.
      if (end == start) continue;
      // A line has wrapped if its last character sits on a lower row than its first, or not to the
      // right of it.
      const QPoint first = about->aboutM->pointat(static_cast<std::int64_t>(start));
      const QPoint last = about->aboutM->pointat(static_cast<std::int64_t>(end - 1));
      if (last.y() != first.y() || last.x() <= first.x())
        wrapped.push_back(notice.substr(start, end - start));
    }
    // The dialog is closed from inside the callback, so the trigger below returns.
    modal->close();
  });
  w->About1->trigger();
  EXPECT_EQ(focus, (std::vector<QWidget*>{about->CloseB, about->aboutM, about->CloseB}));
  EXPECT_EQ(wrapped, std::vector<std::string>{});
}

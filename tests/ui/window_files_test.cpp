// Opening and saving panels as the user meets it: the File menu's commands and shortcuts, the
// save buttons, the file dialogs, the questions and messages, the three history menus, the work
// folder, restarts and files dropped onto panel 1.
#include "app/MYcustomhistory.h"
#include "app/MyStatusBar.h"
#include "engine/encoding.h"
#include "engine/memotext.h"
#include "files_window.h"
#include "platform/memo.h"
#include "window_util.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>
#include <sys/stat.h>

using namespace std::string_literals;
using filestest::FilesTest;
using filestest::ModalScript;
using filestest::readfile;
using filestest::writefile;

namespace {

TEST_F(FilesTest, OpenLoadsPanel1AndPutsTheNameOnAllThreeHistories) {
  const QString file = path("notes.txt");
  ASSERT_TRUE(writefile(file, "one\r\ntwo"));
  QStringList filters;
  ModalScript answers({[&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    const auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    for (int i = 0; combo && i < combo->count(); ++i)
      filters << combo->itemText(i);
    filestest::choose(file)(modal);
  }});
  shortcut(Qt::Key_O);
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].caption, "Open");
  // The dialog starts in the work folder.
  EXPECT_EQ(QDir(answers.seen()[0].value), QDir(QString::fromStdString(settings.workfolder)));
  EXPECT_EQ(filters, (QStringList{"Text files (*.txt)", "All files (*.*)"}));
  EXPECT_EQ(w->Memo1->text(), "one\r\ntwo");
  for (const TMYcustomhistory* h : {w->openH, w->save1H, w->save2H})
    EXPECT_EQ(h->entries(), QStringList{file});
  for (const char* name : {"openfiles.his", "save1files.his", "save2files.his"})
    EXPECT_EQ(readfile(path(name)), file.toStdString() + "\r\n") << name;
  // The menus show the entry after the maintenance submenu.
  EXPECT_EQ(filestest::captions(w->Open1).mid(1), (QStringList{">>>", file}));
  EXPECT_EQ(filestest::captions(w->Panel2Saveas1).mid(1), (QStringList{">>>", file}));
}

TEST_F(FilesTest, CancellingTheOpenDialogChangesAndShowsNothing) {
  w->Memo1->setText("kept");
  w->stb1->setstatus("before");
  ModalScript answers({filestest::cancel()});
  shortcut(Qt::Key_O);
  EXPECT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(w->Memo1->text(), "kept");
  EXPECT_EQ(w->stb1->status(), "before");
  EXPECT_TRUE(w->openH->entries().isEmpty());
}

TEST_F(FilesTest, LineEndsBecomeCrLfInsideAndANulIsKept) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\nb", "a\r\nb"},
      {"a\rb\r", "a\r\nb\r\n"},
      {"a\r\n\rb\n\r", "a\r\n\r\nb\r\n\r\n"},
      {"ab\0cd\r\n"s, "ab\0cd\r\n"s},
      {"\0x"s, "\0x"s},
      {"", ""},
      {"x\r\ny", "x\r\ny"}};
  for (const auto& [bytes, text] : cases) {
    w->Memo1->setText("before");
    ASSERT_TRUE(writefile(path("in.txt"), bytes));
    // The whole file opens, without a word (issue 17).
    ModalScript answers({filestest::choose(path("in.txt"))});
    shortcut(Qt::Key_O);
    EXPECT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(w->Memo1->text(), text) << testing::PrintToString(bytes);
  }
  // A file with LF line ends saved back from panel 1 keeps them.
  ASSERT_TRUE(writefile(path("lf.txt"), "one\ntwo\n"));
  ModalScript answers({filestest::choose(path("lf.txt")), filestest::choose(path("lf.txt")),
                       filestest::press(QMessageBox::Yes)});
  shortcut(Qt::Key_O);
  shortcut(Qt::Key_S);
  EXPECT_EQ(readfile(path("lf.txt")), "one\ntwo\n");
}

TEST_F(FilesTest, EveryByteValueIsSavedAndOpenedUnchanged) {
  std::string text;
  for (int b = 1; b < 256; ++b) {
    if (b == '\n') continue;
    text += b == '\r' ? std::string("\r\n") : std::string(1, static_cast<char>(b));
  }
  w->Memo1->setText(text);
  ASSERT_EQ(w->Memo1->text(), text);
  const QString file = path("bytes.txt");
  {
    ModalScript answers({filestest::choose(file)});
    shortcut(Qt::Key_S);
  }
  EXPECT_EQ(readfile(file), text);
  // The file is plainly not UTF-8, so it opens as Windows-1252 (issue 17): each byte one
  // character, which saving gives back as the same byte.
  w->Memo1->setText("");
  {
    ModalScript answers({filestest::choose(file)});
    shortcut(Qt::Key_O);
  }
  EXPECT_EQ(w->Memo1->text(), engine::cp1252toutf8(text));
  EXPECT_EQ(w->stb1->formattext(), "Windows-1252 \u00B7 CR LF");
  ModalScript answers({filestest::choose(path("again.txt"))});
  shortcut(Qt::Key_S);
  EXPECT_EQ(readfile(path("again.txt")), text);
}

// Typing leaves a panel's text in two pieces around the place typed; the file gets both, in
// order. (A text set whole lies in one piece, so only typed text shows a save that drops or
// swaps the second.)
TEST_F(FilesTest, TextTypedAnywhereInAPanelIsSavedWhole) {
  struct Case {
    const char* what;
    std::string before;
    std::int64_t caret;
    const char* typed; // or nullptr: the key
    Qt::Key key;
    std::string saved;
  };
  const Case cases[] = {
      {"in the middle", "one two", 4, "and ", Qt::Key_unknown, "one and two"},
      {"at the start", "text\r\n", 0, ">> ", Qt::Key_unknown, ">> text\r\n"},
      {"right after a line break", "one\r\ntwo", 5, "2 ", Qt::Key_unknown, "one\r\n2 two"},
      {"right before a line break", "one\r\ntwo", 3, "!", Qt::Key_unknown, "one!\r\ntwo"},
      {"a line break typed in the middle", "onetwo", 3, nullptr, Qt::Key_Return, "one\r\ntwo"},
      {"a line break deleted", "one\r\ntwo", 5, nullptr, Qt::Key_Backspace, "onetwo"},
      {"at the end", "one", 3, " two", Qt::Key_unknown, "one two"},
  };
  const std::pair<platform::TMemo * TmainF::*, Qt::Key> panels[] = {{&TmainF::Memo1, Qt::Key_S},
                                                                    {&TmainF::Memo2, Qt::Key_T}};
  int file = 0;
  for (const auto& [panel, key] : panels) {
    for (const Case& c : cases) {
      platform::TMemo* memo = w.get()->*panel;
      memo->setText(c.before);
      typeat(memo, c.caret, c.typed, c.key);
      const engine::SplitText pieces = memo->pieces();
      std::string held;
      pieces.copy(0, pieces.size(), held);
      ASSERT_EQ(held, c.saved) << c.what;
      const QString name = path(QStringLiteral("typed%1.txt").arg(++file));
      ModalScript answers({filestest::choose(name)});
      shortcut(key);
      ASSERT_EQ(answers.seen().size(), 1u) << c.what;
      EXPECT_EQ(readfile(name), c.saved) << c.what << " (Ctrl+" << static_cast<char>(key) << ")";
    }
  }
}

TEST_F(FilesTest, OpeningTheTextThePanelHoldsLeavesItUntouchedButMovesTheName) {
  ASSERT_TRUE(writefile(path("same.txt"), "same\ntext"));
  ASSERT_TRUE(writefile(path("other.txt"), "other"));
  {
    ModalScript answers(
        {filestest::choose(path("same.txt")), filestest::choose(path("other.txt"))});
    shortcut(Qt::Key_O);
    shortcut(Qt::Key_O);
  }
  w->Memo1->setText("same\r\ntext");
  QSignalSpy changes(w->Memo1, &platform::TMemo::changed);
  ModalScript answers({filestest::choose(path("same.txt"))});
  shortcut(Qt::Key_O);
  EXPECT_EQ(changes.count(), 0);
  for (const TMYcustomhistory* h : {w->openH, w->save1H, w->save2H})
    EXPECT_EQ(h->entries(), (QStringList{path("same.txt"), path("other.txt")}));
}

TEST_F(FilesTest, OpenLastReopensTheNewestNameOrSaysWhy) {
  {
    ModalScript answers({filestest::ok});
    shortcut(Qt::Key_L);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text, "History empty");
    EXPECT_EQ(answers.seen()[0].caption, "Lexitally");
  }
  ASSERT_TRUE(writefile(path("a.txt"), "a"));
  ASSERT_TRUE(writefile(path("b.txt"), "b"));
  {
    ModalScript answers({filestest::choose(path("a.txt")), filestest::choose(path("b.txt"))});
    shortcut(Qt::Key_O);
    shortcut(Qt::Key_O);
  }
  w->Memo1->setText("typed");
  shortcut(Qt::Key_L);
  EXPECT_EQ(w->Memo1->text(), "b");

  // The newest file is gone: the standard error box, and nothing changes.
  ASSERT_TRUE(QFile::remove(path("b.txt")));
  w->Memo1->setText("typed");
  const std::string itemfile = readfile(path("openfiles.his"));
  ModalScript answers({filestest::ok});
  shortcut(Qt::Key_L);
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].text, "Cannot open file " + path("b.txt") + ".");
  EXPECT_EQ(answers.seen()[0].caption, "Lexitally");
  EXPECT_EQ(w->Memo1->text(), "typed");
  EXPECT_EQ(w->openH->entries(), (QStringList{path("b.txt"), path("a.txt")}));
  EXPECT_EQ(readfile(path("openfiles.his")), itemfile);
}

TEST_F(FilesTest, AnEntryOfTheOpenHistoryThroughTheMenus) {
  ASSERT_TRUE(writefile(path("a.txt"), "text of a"));
  ASSERT_TRUE(writefile(path("b.txt"), "text of b"));
  ASSERT_TRUE(writefile(
      path("openfiles.his"),
      (path("a.txt") + "\r\n" + path("b.txt") + "\r\n" + path("gone.txt") + "\r\n").toStdString()));
  restart();
  ASSERT_EQ(w->openH->entries().size(), 3);
  // File > "&Open..." > the second entry.
  clickmenu({w->Open1->menuAction(), w->Open1->actions().at(3)});
  EXPECT_EQ(w->Memo1->text(), "text of b");
  for (const TMYcustomhistory* h : {w->openH, w->save1H, w->save2H})
    EXPECT_EQ(h->entries().front(), path("b.txt"));

  // A file that is gone: the error box; the entry is first now, nothing else changes.
  ModalScript answers({filestest::ok});
  clickmenu({w->Open1->menuAction(), w->Open1->actions().at(4)});
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].text, "File " + path("gone.txt") + " does not exist (anymore)!");
  EXPECT_EQ(answers.seen()[0].caption, "Error");
  EXPECT_EQ(w->openH->entries(), (QStringList{path("gone.txt"), path("b.txt"), path("a.txt")}));
  EXPECT_EQ(w->save1H->entries(), QStringList{path("b.txt")});
  EXPECT_EQ(w->Memo1->text(), "text of b");
}

TEST_F(FilesTest, OnlyARegularFileOpens) {
  // A FIFO would block the program until someone writes into it; a device never ends.
  const QString fifo = path("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& name : {fifo, QStringLiteral("/dev/zero")}) {
    ASSERT_TRUE(writefile(path("openfiles.his"), (name + "\r\n").toStdString()));
    restart();
    w->Memo1->setText("kept");
    ModalScript answers({filestest::ok});
    shortcut(Qt::Key_L);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text, "Cannot open file " + name + ".");
    EXPECT_EQ(w->Memo1->text(), "kept");
  }
}

TEST_F(FilesTest, AFileBeyondThePanelsCapacityChangesNothing) {
  // The machine's capacity is gigabytes: a small one stands for it, as the rule is the same.
  engine::setmemocapacity(std::size_t{1} << 20);
  const std::size_t cap = engine::memocapacity();
  // Too many bytes; and few enough bytes whose line ends grow beyond the capacity.
  const std::vector<std::string> cases = {std::string(cap + 1, 'a'),
                                          std::string(cap / 2 + 1, '\n')};
  w->Memo1->setText("kept");
  for (const std::string& bytes : cases) {
    ASSERT_TRUE(writefile(path("big.txt"), bytes));
    ModalScript answers({filestest::choose(path("big.txt")), filestest::ok});
    shortcut(Qt::Key_O);
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_EQ(answers.seen()[1].text, "Text exceeds memo capacity.");
    EXPECT_EQ(answers.seen()[1].caption, "Lexitally");
    EXPECT_EQ(w->Memo1->text(), "kept");
    EXPECT_TRUE(w->openH->entries().isEmpty());
  }
  engine::setmemocapacity(0);
  QFile::remove(path("big.txt"));
}

TEST_F(FilesTest, SavingPanelsOneAndTwoUnderNewNames) {
  w->Memo1->setText("panel one\r\n");
  w->Memo2->setText("panel two");
  QStringList filters;
  QString offered;
  ModalScript answers({[&](QWidget* modal) {
                         const auto* combo =
                             modal->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                         for (int i = 0; combo && i < combo->count(); ++i)
                           filters << combo->itemText(i);
                         filestest::choose(path("one.txt"))(modal);
                       },
                       [&](QWidget* modal) {
                         // The one save dialog offers the name chosen last, for either panel.
                         offered =
                             modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
                         filestest::choose(path("two.doc"))(modal);
                       }});
  shortcut(Qt::Key_S);
  EXPECT_EQ(w->stb1->status(), "Saving panel 1 to " + path("one.txt") + "...");
  EXPECT_EQ(readfile(path("one.txt")), "panel one\r\n");
  reactivate();
  click(w->save2B);
  reactivate();
  ASSERT_EQ(answers.seen().size(), 2u);
  EXPECT_EQ(answers.seen()[0].caption, "Saving panel 1...");
  EXPECT_EQ(answers.seen()[1].caption, "Saving panel 2...");
  EXPECT_EQ(filters, (QStringList{"Text files (*.txt)", "Doc files (*.doc)"}));
  EXPECT_TRUE(offered.endsWith("one.txt")) << offered.toStdString();
  EXPECT_EQ(w->stb1->status(), "Saving panel 2 to " + path("two.doc") + "...");
  EXPECT_EQ(readfile(path("two.doc")), "panel two");
  EXPECT_EQ(w->openH->entries(), (QStringList{path("two.doc"), path("one.txt")}));
  EXPECT_EQ(w->save1H->entries(), QStringList{path("one.txt")});
  EXPECT_EQ(w->save2H->entries(), QStringList{path("two.doc")});
}

TEST_F(FilesTest, TheOverwriteQuestionAndCancel) {
  const QString file = path("exists.txt");
  ASSERT_TRUE(writefile(file, "old"));
  w->Memo1->setText("new");
  {
    ModalScript answers({filestest::choose(file), filestest::press(QMessageBox::No)});
    click(w->save1B);
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_EQ(answers.seen()[1].text, "File " + file + " exists already, really overwrite?");
    EXPECT_EQ(answers.seen()[1].caption, "Warning");
  }
  EXPECT_EQ(w->stb1->status(), "Cancelled saving");
  EXPECT_EQ(readfile(file), "old");
  EXPECT_TRUE(w->openH->entries().isEmpty());
  EXPECT_TRUE(w->save1H->entries().isEmpty());

  w->stb1->setstatus("before");
  {
    ModalScript answers({filestest::choose(file), filestest::press(QMessageBox::Yes)});
    shortcut(Qt::Key_S);
  }
  EXPECT_EQ(w->stb1->status(), "before"); // no status text for an overwrite
  EXPECT_EQ(readfile(file), "new");
  EXPECT_EQ(w->openH->entries(), QStringList{file});
  EXPECT_EQ(w->save1H->entries(), QStringList{file});

  ModalScript answers({filestest::cancel()});
  shortcut(Qt::Key_T);
  EXPECT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(w->stb1->status(), "Cancelled saving");
  EXPECT_TRUE(w->save2H->entries().isEmpty());
}

TEST_F(FilesTest, ATargetThatCannotBeWrittenIsReportedAndStillRemembered) {
  ASSERT_TRUE(writefile(path("plain.txt"), "x"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.txt"));
  w->Memo1->setText("text");
  // Through the dialog: under a missing folder, under a plain file.
  for (const QString& target : {path("missing/new.txt"), path("plain.txt/new.txt")}) {
    ModalScript answers({filestest::choose(target), filestest::ok});
    shortcut(Qt::Key_S);
    ASSERT_EQ(answers.seen().size(), 2u) << target.toStdString();
    EXPECT_EQ(answers.seen()[1].text, "Unable to save file: " + target + "!");
    EXPECT_EQ(answers.seen()[1].caption, "Error");
    EXPECT_EQ(w->stb1->status(), "Saving panel 1 to " + target + "...");
    EXPECT_EQ(w->openH->entries().front(), target);
    EXPECT_EQ(w->save1H->entries().front(), target);
  }
  EXPECT_FALSE(QFileInfo::exists(path("missing"))); // no folder made on the way
  // Through the history: a folder stands where the file was.
  ASSERT_TRUE(writefile(path("save2files.his"), path("folder.txt").toStdString() + "\r\n"));
  restart();
  w->Memo2->setText("text");
  ModalScript answers({filestest::ok});
  w->save2H->itemclick(w->Panel2Saveas1->actions().at(2));
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].text, "Unable to save file: " + path("folder.txt") + "!");
  EXPECT_EQ(w->openH->entries().front(), path("folder.txt"));
  EXPECT_TRUE(QFileInfo(path("folder.txt")).isDir());
}

TEST_F(FilesTest, AnEntryOfASaveHistoryOverwritesAtOnce) {
  const QString file = path("again.txt");
  ASSERT_TRUE(writefile(file, "old"));
  ASSERT_TRUE(writefile(path("save1files.his"), file.toStdString() + "\r\n"));
  restart();
  w->Memo1->setText("new\r\n");
  w->stb1->setstatus("before");
  ModalScript none({});
  // File > "Panel &1 Save as..." > the entry.
  clickmenu({w->Panel1Saveas1->menuAction(), w->Panel1Saveas1->actions().at(2)});
  EXPECT_TRUE(none.seen().empty());
  EXPECT_EQ(readfile(file), "new\r\n");
  EXPECT_EQ(w->stb1->status(), "File...");
  EXPECT_EQ(w->openH->entries(), QStringList{file});
  EXPECT_EQ(w->save1H->entries(), QStringList{file});
  EXPECT_TRUE(w->save2H->entries().isEmpty());
}

TEST_F(FilesTest, SavingOntoALinkWritesItsTargetAndKeepsTheLink) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
  ASSERT_TRUE(writefile(path("real/target.txt"), "old"));
  ASSERT_TRUE(QFile::link("real/target.txt", path("link.txt")));
  w->Memo1->setText("through the link");
  ModalScript answers({filestest::choose(path("link.txt")), filestest::press(QMessageBox::Yes)});
  shortcut(Qt::Key_S);
  EXPECT_EQ(answers.seen().size(), 2u);
  EXPECT_TRUE(QFileInfo(path("link.txt")).isSymLink());
  EXPECT_EQ(readfile(path("real/target.txt")), "through the link");
  EXPECT_EQ(QDir(path("real")).entryList(QDir::Files), QStringList{"target.txt"});
  EXPECT_EQ(w->save1H->entries(), QStringList{path("link.txt")});
}

TEST_F(FilesTest, TheWorkFolder) {
  const QString chosen = path("work");
  ASSERT_TRUE(QDir(dir.path()).mkdir("work"));
  const std::vector<std::pair<std::string, QString>> before = {
      {"", "Actual work directory is: <none specified>"},
      {dir.path().toStdString(), "Actual work directory is: " + dir.path()}};
  for (const auto& [folder, status] : before) {
    settings.workfolder = folder;
    ModalScript answers({filestest::cancel()});
    shortcut(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].caption, "Search work directory");
    EXPECT_EQ(w->stb1->status(), status);
    EXPECT_EQ(settings.workfolder, folder);
  }
  ModalScript answers({[&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(chosen);
    static_cast<QDialog*>(dialog)->accept();
  }});
  shortcut(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(QDir(QString::fromStdString(settings.workfolder)), QDir(chosen));
  EXPECT_EQ(w->stb1->status(),
            "New work directory (" + QString::fromStdString(settings.workfolder) + ") set.");
  // Both file dialogs start there.
  ModalScript dialogs({filestest::cancel(), filestest::cancel()});
  shortcut(Qt::Key_O);
  shortcut(Qt::Key_S);
  ASSERT_EQ(dialogs.seen().size(), 2u);
  for (const filestest::Seen& seen : dialogs.seen())
    EXPECT_EQ(QDir(seen.value), QDir(chosen)) << seen.caption.toStdString();
}

// Without a work folder the file dialogs start in the current folder, not in the folder Qt
// remembers from the last file dialog of the process or of an earlier run (issue 14).
TEST_F(FilesTest, WithoutAWorkFolderTheFileDialogsStartInTheCurrentFolder) {
  // The dialogs are made at their first use: Qt writes its own state file whenever a file
  // dialog goes, and a run that opens none must leave that file alone.
  EXPECT_TRUE(w->findChildren<QFileDialog*>().isEmpty());
  ASSERT_TRUE(QDir(dir.path()).mkdir("current"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("elsewhere"));
  ASSERT_TRUE(writefile(path("lexitally.ini"), "[General]\r\nwork folder=\r\n"));
  QFileDialog().setDirectory(path("elsewhere")); // what Qt remembers for the next dialog
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(path("current")));
  restart();
  ASSERT_EQ(settings.workfolder, "");
  ModalScript answers({filestest::cancel(), filestest::cancel(), filestest::cancel()});
  shortcut(Qt::Key_O);
  shortcut(Qt::Key_S);
  shortcut(Qt::Key_T);
  QDir::setCurrent(previous);
  ASSERT_EQ(answers.seen().size(), 3u);
  for (const filestest::Seen& seen : answers.seen())
    EXPECT_EQ(QDir(seen.value), QDir(path("current"))) << seen.caption.toStdString();
}

// A whole path typed into the Open dialog and Enter at once: the dialog closes before the
// folder's listing for the name box's completion list is in. The list must not show up then
// over the main window, where it would take the next key or click (issue 14).
TEST_F(FilesTest, NoCompletionListOfTheOpenDialogOutlivesIt) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("fresh"));
  const QString file = path("fresh/typed.txt");
  ASSERT_TRUE(writefile(file, "typed"));
  std::unique_ptr<QSignalSpy> loaded;
  QWidget* namebox = nullptr;
  ModalScript answers({[&](QWidget* modal) {
    if (auto* model = modal->findChild<QFileSystemModel*>())
      loaded = std::make_unique<QSignalSpy>(model, &QFileSystemModel::directoryLoaded);
    namebox = QApplication::focusWidget();
    QTest::keyClicks(namebox, file);
    QTest::keyClick(namebox, Qt::Key_Return);
  }});
  shortcut(Qt::Key_O);
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(namebox, w->fileOD->findChild<QLineEdit*>("fileNameEdit"));
  EXPECT_EQ(w->Memo1->text(), "typed");
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] {
    for (const QList<QVariant>& args : *loaded)
      if (QDir(args.at(0).toString()) == QDir(path("fresh"))) return true;
    return false;
  }));
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // The first click on a menu opens it.
  openmenu(w->Edit1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w->Edit1->isVisible(); }));
  EXPECT_EQ(w->stb1->status(), "Edit...");
  w->Edit1->close();
}

TEST_F(FilesTest, TheHistoriesSurviveARestart) {
  ASSERT_TRUE(writefile(path("a.txt"), "a"));
  w->Memo1->setText("one");
  w->Memo2->setText("two");
  {
    ModalScript answers({filestest::choose(path("a.txt")), filestest::choose(path("s1.txt")),
                         filestest::choose(path("s2.txt"))});
    shortcut(Qt::Key_O);
    shortcut(Qt::Key_S);
    shortcut(Qt::Key_T);
  }
  const QStringList open = w->openH->entries();
  const QStringList save1 = w->save1H->entries();
  const QStringList save2 = w->save2H->entries();
  EXPECT_EQ(open, (QStringList{path("s2.txt"), path("s1.txt"), path("a.txt")}));
  restart();
  EXPECT_EQ(w->openH->entries(), open);
  EXPECT_EQ(w->save1H->entries(), save1);
  EXPECT_EQ(w->save2H->entries(), save2);
  EXPECT_EQ(filestest::captions(w->Open1).mid(2), open);
  EXPECT_EQ(filestest::captions(w->Panel1Saveas1).mid(2), save1);
  EXPECT_EQ(filestest::captions(w->Panel2Saveas1).mid(2), save2);
  // "Open &last" reopens whatever was opened or saved last.
  shortcut(Qt::Key_L);
  EXPECT_EQ(w->Memo1->text(), "two");
}

// A history whose file cannot be written says so once and works in memory; the other
// histories and the settings load as always, and File > Exit still writes the settings
// (issue 19).
TEST_F(FilesTest, AnItemFileThatCannotBeWrittenWorksInMemoryAndTheSettingsStillLoad) {
  // The window of the fixture wrote the item files already.
  ASSERT_TRUE(QFile::remove(path("openfiles.his")));
  ASSERT_TRUE(QDir(dir.path()).mkdir("openfiles.his"));
  QFile::remove(path("save1files.his"));
  ASSERT_TRUE(writefile(path("lexitally.ini"), "[Convert]\r\nf12=97\r\nt12=98\r\n"));
  settings = TSettings{};
  {
    ModalScript answers({filestest::ok});
    restart();
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text, "Cannot create file " + path("openfiles.his") + ".");
    EXPECT_EQ(answers.seen()[0].caption, "Lexitally");
  }
  EXPECT_TRUE(settings.loaded);
  EXPECT_EQ(filestest::captions(w->Panel1Saveas1), (QStringList{"&Browse...", ">>>"}));
  EXPECT_EQ(readfile(path("save1files.his")), "");

  // Convert uses the pairs the settings gave.
  w->Memo1->setText("aaa");
  shortcut(Qt::Key_F3, Qt::NoModifier);
  EXPECT_EQ(w->Memo2->text(), "bbb");

  // Opening files: every history takes the names, without another box.
  ASSERT_TRUE(writefile(path("a.txt"), "a"));
  ASSERT_TRUE(writefile(path("b.txt"), "b"));
  {
    ModalScript answers({filestest::choose(path("a.txt")), filestest::choose(path("b.txt"))});
    shortcut(Qt::Key_O);
    shortcut(Qt::Key_O);
    EXPECT_EQ(answers.seen().size(), 2u);
  }
  EXPECT_EQ(w->Memo1->text(), "b");
  for (const TMYcustomhistory* h : {w->openH, w->save1H, w->save2H})
    EXPECT_EQ(h->entries(), (QStringList{path("b.txt"), path("a.txt")}));
  EXPECT_EQ(readfile(path("save1files.his")),
            (path("b.txt") + "\r\n" + path("a.txt") + "\r\n").toStdString());

  // File > Exit writes the settings.
  ASSERT_TRUE(QFile::remove(path("lexitally.ini")));
  {
    ModalScript answers({});
    w->exit1->trigger();
  }
  EXPECT_NE(readfile(path("lexitally.ini")).find("f12=97"), std::string::npos);
}

TEST_F(FilesTest, AFileDroppedOntoPanel1OpensTextStaysText) {
  ASSERT_TRUE(writefile(path("dropped.txt"), "dropped\ntext"));
  auto drop = [](QWidget* panel, QMimeData& data) { return filestest::dropon(panel, data); };
  {
    // A web address first, then the file: the file opens.
    QMimeData files;
    files.setUrls({QUrl("https://example.org/a.txt"), QUrl::fromLocalFile(path("dropped.txt"))});
    EXPECT_TRUE(drop(w->Memo1, files));
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->openH->entries().isEmpty(); }, 10000));
  EXPECT_EQ(w->Memo1->text(), "dropped\r\ntext");
  for (const TMYcustomhistory* h : {w->openH, w->save1H, w->save2H})
    EXPECT_EQ(h->entries(), QStringList{path("dropped.txt")});

  // Dropped text is inserted as text; a file dropped onto panel 2 is not opened.
  QMimeData text;
  text.setText("more ");
  drop(w->Memo1, text);
  QMimeData file;
  file.setUrls({QUrl::fromLocalFile(path("dropped.txt"))});
  w->Memo2->setText("two");
  drop(w->Memo2, file);
  QApplication::processEvents();
  EXPECT_EQ(w->Memo1->text(), "more dropped\r\ntext");
  EXPECT_EQ(w->Memo2->text().find("dropped\r\ntext"), std::string::npos);
  EXPECT_EQ(w->openH->entries().size(), 1);
}

} // namespace

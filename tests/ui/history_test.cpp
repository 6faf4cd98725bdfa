// The recent-items history on a menu of its own, with its three files in a temporary program
// folder: reading and writing the files, adding, the captions, choosing and removing entries and
// the maintenance submenu's questions.
#include "app/MYcustomhistory.h"
#include "files_util.h"
#include "platform/application.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using filestest::ModalScript;
using filestest::readfile;
using filestest::writefile;

namespace {

class HistoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    platform::setprogramfile(dir.filePath(QStringLiteral("lexitally")));
  }
  void TearDown() override { platform::setprogramfile(QString()); }

  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  // A history of the "&Open..." kind on a menu that holds "&Browse...", initialised. Whatever
  // boxes the initialisation shows are answered with OK and recorded in boxes.
  std::unique_ptr<TMYcustomhistory> start(QMenu& menu, std::vector<QString>* boxes = nullptr) {
    menu.addAction(QStringLiteral("&Browse..."));
    auto h = std::make_unique<TMYcustomhistory>(nullptr);
    h->Menuitem = &menu;
    h->histname = QStringLiteral("openfiles.his");
    h->maxhistname = QStringLiteral("openmax.his");
    h->maxitemlenname = QStringLiteral("openmaxlen.his");
    ModalScript answers(std::vector<ModalScript::Step>(8, filestest::ok));
    h->inithistory();
    if (boxes) *boxes = answers.texts();
    return h;
  }

  // The entry items under the menu and the remove items under ">>>".
  static QStringList entrycaptions(const QMenu& menu) { return filestest::captions(&menu).mid(2); }
  static QStringList removecaptions(const TMYcustomhistory& h) {
    const QList<QAction*> items = h.histmenu->actions();
    return filestest::captions(h.histmenu).mid(items.indexOf(h.lastsep) + 1);
  }
  static QAction* entryitem(const QMenu& menu, int k) { return menu.actions().value(2 + k); }
  static QAction* removeitem(const TMYcustomhistory& h, int k) {
    const QList<QAction*> items = h.histmenu->actions();
    return items.value(items.indexOf(h.lastsep) + 1 + k);
  }

  QTemporaryDir dir;
};

TEST_F(HistoryTest, InitialisationBuildsTheSubmenuAndWritesAnEmptyItemFile) {
  QMenu menu;
  menu.addAction(QStringLiteral("&Browse..."));
  TMYcustomhistory h(nullptr);
  h.Menuitem = &menu;
  h.maxhist = 50; // what the form gave is always replaced
  h.maxitemlen = 7;
  h.inithistory();

  EXPECT_EQ(filestest::captions(&menu), (QStringList{"&Browse...", ">>>"}));
  EXPECT_EQ(filestest::captions(h.histmenu),
            (QStringList{"HISTORY MENU:", "-", "Set &max. history items", "-",
                         "Set ma&x. length per item", "-", "Remove ALL history", "-"}));
  EXPECT_EQ(h.histmenu->menuAction()->data().toInt(), 1000);
  EXPECT_EQ(h.histmenu->actions().back(), h.lastsep);
  EXPECT_EQ(h.maxhist, 10);
  EXPECT_EQ(h.maxitemlen, 2000);
  // The default names; the item file exists, the number files are written only when set.
  EXPECT_EQ(h.histpath, path("files.his"));
  EXPECT_EQ(h.maxhistpath, path("max.his"));
  EXPECT_EQ(h.maxitemlenpath, path("maxlen.his"));
  EXPECT_EQ(readfile(path("files.his")), "");
  EXPECT_EQ(readfile(path("max.his")), "<missing>");
  EXPECT_EQ(readfile(path("maxlen.his")), "<missing>");
}

TEST_F(HistoryTest, TheItemFileIsReadLineByLineAndRewrittenInUtf8WithCrLf) {
  // Every kind of line end, an empty line, UTF-8 and an 8-bit line, a last line without a line
  // end, and a NUL that ends the file.
  ASSERT_TRUE(writefile(path("openfiles.his"), "c:\\a.txt\r\n/home/b.txt\nthree\r\r\n"
                                               "caf\xC3\xA9.txt\ncaf\xE9.txt\rlast\0ignored\r\n"));
  QMenu menu;
  const auto h = start(menu);
  const QString cafe = QString::fromUtf8("caf\xC3\xA9.txt");
  const QStringList expected{"c:\\a.txt", "/home/b.txt", "three", "", cafe, cafe, "last"};
  EXPECT_EQ(h->entries(), expected);
  EXPECT_EQ(entrycaptions(menu), expected);
  EXPECT_EQ(
      readfile(path("openfiles.his")),
      "c:\\a.txt\r\n/home/b.txt\r\nthree\r\n\r\ncaf\xC3\xA9.txt\r\ncaf\xC3\xA9.txt\r\nlast\r\n");
}

TEST_F(HistoryTest, NumberFilesOutsideTheirRangeAreInvalid) {
  struct Case {
    const char* file;
    std::string content;
    int maxhist, maxitemlen;
    bool warned;
  };
  const std::vector<Case> cases = {
      {"openmax.his", "25\r\n", 25, 2000, false},
      {"openmax.his", " 0", 0, 2000, false},
      {"openmax.his", "100\r\nignored", 100, 2000, false},
      {"openmax.his", "$1F", 31, 2000, false},
      {"openmax.his", "", 10, 2000, true},
      {"openmax.his", "\r\n7", 10, 2000, true},
      {"openmax.his", "seven", 10, 2000, true},
      {"openmax.his", "-1", 10, 2000, true},
      {"openmax.his", "101", 10, 2000, true},
      {"openmax.his", "$FFFFFFFF", 10, 2000, true},
      {"openmaxlen.his", "10000", 10, 10000, false},
      {"openmaxlen.his", "0\r\n", 10, 0, false},
      {"openmaxlen.his", "10001", 10, 2000, true},
      {"openmaxlen.his", "-5", 10, 2000, true},
      {"openmaxlen.his", "12abc", 10, 2000, true},
  };
  for (const Case& c : cases) {
    QFile::remove(path("openmax.his"));
    QFile::remove(path("openmaxlen.his"));
    ASSERT_TRUE(writefile(path(c.file), c.content));
    QMenu menu;
    std::vector<QString> boxes;
    const auto h = start(menu, &boxes);
    const std::string row = std::string(c.file) + " holding " + testing::PrintToString(c.content);
    EXPECT_EQ(h->maxhist, c.maxhist) << row;
    EXPECT_EQ(h->maxitemlen, c.maxitemlen) << row;
    EXPECT_EQ(boxes, c.warned ? std::vector<QString>{QStringLiteral("Invalid number in ") +
                                                     QString::fromLatin1(c.file)}
                              : std::vector<QString>{})
        << row;
    EXPECT_EQ(readfile(path(c.file)), c.content) << row; // nothing is written back
  }
}

TEST_F(HistoryTest, AddingMovesAMatchToTheTopOrDropsTheOldest) {
  ASSERT_TRUE(writefile(path("openfiles.his"), "d:\\b.txt\r\nc:\\a.txt\r\n"));
  QMenu menu;
  const auto h = start(menu);
  // The match folds only A to Z and takes the new spelling.
  h->additem(QStringLiteral("C:\\A.TXT"));
  EXPECT_EQ(h->entries(), (QStringList{"C:\\A.TXT", "d:\\b.txt"}));
  h->additem(QString::fromUtf8("\xC3\x84.txt")); // Ä
  h->additem(QString::fromUtf8("\xC3\xA4.txt")); // ä: no match
  EXPECT_EQ(h->entries().size(), 4);
  EXPECT_EQ(readfile(path("openfiles.his")),
            "\xC3\xA4.txt\r\n\xC3\x84.txt\r\nC:\\A.TXT\r\nd:\\b.txt\r\n");

  // Ten entries and an eleventh: the oldest goes.
  for (int i = 0; i < 11; ++i)
    h->additem(QStringLiteral("f%1").arg(i));
  ASSERT_EQ(h->entries().size(), 10);
  EXPECT_EQ(h->entries().front(), "f10");
  EXPECT_EQ(h->entries().back(), "f1");
  EXPECT_EQ(entrycaptions(menu), h->entries());
  EXPECT_EQ(removecaptions(*h).size(), 10);
  EXPECT_EQ(removecaptions(*h).front(), "remove f10");
}

TEST_F(HistoryTest, WithNoRoomTheListStaysEmpty) {
  ASSERT_TRUE(writefile(path("openmax.his"), "0\r\n"));
  ASSERT_TRUE(writefile(path("openfiles.his"), "old\r\n"));
  QMenu menu;
  std::vector<QString> boxes;
  const auto h = start(menu, &boxes);
  EXPECT_EQ(boxes, std::vector<QString>{"count > maxhist??"});
  {
    ModalScript answers({filestest::ok});
    h->additem(QStringLiteral("new"));
  }
  // "old" was beyond the room already; the new text went in and out again.
  EXPECT_EQ(h->entries(), QStringList{"old"});
  EXPECT_TRUE(entrycaptions(menu).isEmpty());
  EXPECT_EQ(readfile(path("openfiles.his")), "old\r\n");
  ModalScript answers({filestest::press(QMessageBox::Yes)});
  h->removeallclick();
  h->additem(QStringLiteral("new"));
  EXPECT_TRUE(h->entries().isEmpty());
  EXPECT_EQ(readfile(path("openfiles.his")), "");
}

TEST_F(HistoryTest, ShortenItemKeepsTheEnd) {
  const QString text = QStringLiteral("c:\\dir\\file18.txt"); // 17 characters
  const QString eighteen = text + QStringLiteral("x");
  const std::vector<std::tuple<QString, int, QString>> cases = {
      {eighteen, 18, eighteen},
      {eighteen, 65535, eighteen},
      {eighteen, 10, "...18.txtx"},
      {eighteen, 4, "...x"},
      {eighteen, 3, "..."},
      {eighteen, 0, "..."},
      {QString(), 0, QString()},
      {text, 17, text},
      // A character beyond 16 bits is not cut in half.
      {QString::fromUtf8("abcd\xF0\x9F\x98\x80"), 5, QString::fromUtf8("...\xF0\x9F\x98\x80")},
      {QString::fromUtf8("abcd\xF0\x9F\x98\x80"), 4, QStringLiteral("...")}};
  for (const auto& [in, width, out] : cases)
    EXPECT_EQ(TMYcustomhistory::shortenitem(in, static_cast<std::uint16_t>(width)), out)
        << in.toStdString() << " in " << width;
  EXPECT_EQ(TMYcustomhistory::shortenitem(eighteen, 10).size(), 10);
}

TEST_F(HistoryTest, CaptionsFollowTheMaximumLengthAndKeepAmpersands) {
  ASSERT_TRUE(writefile(path("openfiles.his"), "abcdefghij\r\nR&D.txt\r\n"));
  const std::vector<std::tuple<const char*, QStringList, QStringList>> cases = {
      // Below 7 the remove item's width wraps past zero and shows the whole text.
      {"5", {"...ij", "...xt"}, {"remove abcdefghij", "remove R&D.txt"}},
      {"9", {"...efghij", "R&D.txt"}, {"remove ...", "remove ..."}},
      {"12", {"abcdefghij", "R&D.txt"}, {"remove ...ij", "remove ...xt"}},
      {"2000", {"abcdefghij", "R&D.txt"}, {"remove abcdefghij", "remove R&D.txt"}}};
  for (const auto& [maxlen, entries, removes] : cases) {
    ASSERT_TRUE(writefile(path("openmaxlen.his"), maxlen));
    QMenu menu;
    const auto h = start(menu);
    EXPECT_EQ(entrycaptions(menu), entries) << maxlen;
    EXPECT_EQ(removecaptions(*h), removes) << maxlen;
  }
}

TEST_F(HistoryTest, MoreLinesThanTheMaximumStayUntilTrimmed) {
  ASSERT_TRUE(writefile(path("openmax.his"), "2"));
  ASSERT_TRUE(writefile(path("openfiles.his"), "one\r\ntwo\r\nthree\r\nfour\r\n"));
  QMenu menu;
  std::vector<QString> boxes;
  const auto h = start(menu, &boxes);
  EXPECT_EQ(boxes, std::vector<QString>{"count > maxhist??"});
  EXPECT_EQ(entrycaptions(menu), (QStringList{"one", "two"}));
  EXPECT_EQ(removecaptions(*h), (QStringList{"remove one", "remove two"}));
  EXPECT_EQ(readfile(path("openfiles.his")), "one\r\ntwo\r\nthree\r\nfour\r\n");
  {
    // Every rebuild asks again; removing the first entry keeps the rest of the file.
    ModalScript answers({filestest::ok});
    removeitem(*h, 0)->trigger();
    EXPECT_EQ(answers.texts(), std::vector<QString>{"count > maxhist??"});
  }
  EXPECT_EQ(readfile(path("openfiles.his")), "two\r\nthree\r\nfour\r\n");
  // Setting the maximum trims the list.
  ModalScript answers({filestest::enter("2")});
  h->setmaxhistclick();
  EXPECT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(h->entries(), (QStringList{"two", "three"}));
  EXPECT_EQ(readfile(path("openfiles.his")), "two\r\nthree\r\n");
}

TEST_F(HistoryTest, ChoosingAnEntryMovesItUpAndHandsOverTheWholeText) {
  ASSERT_TRUE(writefile(path("openmaxlen.his"), "6"));
  ASSERT_TRUE(writefile(path("openfiles.his"), "first.txt\r\n/long/second.txt\r\n"));
  QMenu menu;
  const auto h = start(menu);
  std::vector<std::pair<QObject*, QString>> calls;
  h->Onitemclicked = [&](QObject* sender, const QString& text) {
    calls.emplace_back(sender, text);
  };

  QPointer<QAction> chosen = entryitem(menu, 1);
  ASSERT_EQ(chosen->text(), "...txt");
  chosen->trigger();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, h.get());
  EXPECT_EQ(calls[0].second, "/long/second.txt");
  EXPECT_EQ(h->entries(), (QStringList{"/long/second.txt", "first.txt"}));
  EXPECT_EQ(readfile(path("openfiles.his")), "/long/second.txt\r\nfirst.txt\r\n");
  // The item the click came from is out of the menu but lives until the click is over.
  EXPECT_FALSE(menu.actions().contains(chosen.data()));
  EXPECT_FALSE(chosen.isNull());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(chosen.isNull());

  // Without a handler the entry still moves up, and a box says so.
  h->Onitemclicked = nullptr;
  ModalScript answers({filestest::ok});
  entryitem(menu, 1)->trigger();
  EXPECT_EQ(answers.texts(), std::vector<QString>{"onitemclicked not assigned yet"});
  EXPECT_EQ(h->entries().front(), "first.txt");
}

TEST_F(HistoryTest, RemovingOneEntryOrAllOfThem) {
  ASSERT_TRUE(writefile(path("openfiles.his"), "a\r\nb\r\nc\r\n"));
  QMenu menu;
  const auto h = start(menu);
  {
    ModalScript none({});
    removeitem(*h, 1)->trigger(); // no question
    EXPECT_TRUE(none.seen().empty());
  }
  EXPECT_EQ(h->entries(), (QStringList{"a", "c"}));
  EXPECT_EQ(entrycaptions(menu), (QStringList{"a", "c"}));
  EXPECT_EQ(readfile(path("openfiles.his")), "a\r\nc\r\n");

  {
    ModalScript answers({filestest::press(QMessageBox::No)});
    h->removeallMI->trigger();
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text, "Really want to remove all history items??");
    EXPECT_EQ(answers.seen()[0].caption, "Warning");
  }
  EXPECT_EQ(h->entries().size(), 2);
  EXPECT_EQ(readfile(path("openfiles.his")), "a\r\nc\r\n");
  {
    ModalScript answers({filestest::press(QMessageBox::Yes)});
    h->removeallMI->trigger();
  }
  EXPECT_TRUE(h->entries().isEmpty());
  EXPECT_TRUE(entrycaptions(menu).isEmpty());
  EXPECT_TRUE(removecaptions(*h).isEmpty());
  EXPECT_EQ(readfile(path("openfiles.his")), "");
  // An empty history asks nothing.
  ModalScript answers({filestest::ok});
  h->removeallMI->trigger();
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].text, "History is already empty!");
  EXPECT_EQ(answers.seen()[0].caption, "Lexitally");
}

// The two number queries: what they accept, what they refuse, and what they write.
TEST_F(HistoryTest, SettingTheNumbersThroughTheirQueries) {
  struct Case {
    bool length; // "Set ma&x. length per item" rather than "Set &max. history items"
    const char* typed;
    QString error; // empty: accepted
  };
  const QString range100 = "Number must be between 0 and 100";
  const QString range10000 = "Number must be between 0 and 10000";
  const std::vector<Case> cases = {{false, "0", {}},
                                   {false, "100", {}},
                                   {false, " 3", {}},
                                   {false, "-1", range100},
                                   {false, "101", range100},
                                   {false, "", "Invalid number!!"},
                                   {false, "ten", "Invalid number!!"},
                                   {true, "10000", {}},
                                   {true, "0", {}},
                                   {true, "10001", range10000},
                                   {true, "-1", range10000},
                                   {true, "1x", "Invalid number!!"}};
  for (const Case& c : cases) {
    QFile::remove(path("openmax.his"));
    QFile::remove(path("openmaxlen.his"));
    ASSERT_TRUE(writefile(path("openfiles.his"), "a\r\nb\r\nc\r\nd\r\n"));
    QMenu menu;
    const auto h = start(menu);
    const std::string row = std::string(c.length ? "length " : "count ") + c.typed;
    ModalScript answers({filestest::enter(QString::fromLatin1(c.typed)), filestest::ok});
    (c.length ? h->setmaxitemlenMI : h->setmaxhistMI)->trigger();
    ASSERT_GE(answers.seen().size(), 1u) << row;
    const filestest::Seen& query = answers.seen()[0];
    EXPECT_EQ(query.caption,
              c.length ? "Set maximum length of one history item" : "Set maximum history items")
        << row;
    EXPECT_EQ(query.text, c.length ? "Give maximum length of one history item (max. 10000)"
                                   : "Give maximum history items (max. 100)")
        << row;
    EXPECT_EQ(query.value, c.length ? "2000" : "10") << row;

    const char* numberfile = c.length ? "openmaxlen.his" : "openmax.his";
    if (!c.error.isEmpty()) {
      ASSERT_EQ(answers.seen().size(), 2u) << row;
      EXPECT_EQ(answers.seen()[1].text, c.error) << row;
      EXPECT_EQ(answers.seen()[1].caption, "Error") << row;
      EXPECT_EQ(h->maxhist, 10) << row;
      EXPECT_EQ(h->maxitemlen, 2000) << row;
      EXPECT_EQ(readfile(path(numberfile)), "<missing>") << row;
      EXPECT_EQ(h->entries().size(), 4) << row;
      continue;
    }
    const int number = QString::fromLatin1(c.typed).trimmed().toInt();
    EXPECT_EQ(answers.seen().size(), 1u) << row;
    EXPECT_EQ(readfile(path(numberfile)), std::to_string(number) + "\r\n") << row;
    if (c.length) {
      EXPECT_EQ(h->maxitemlen, number) << row;
      EXPECT_EQ(entrycaptions(menu).front(), number == 0 ? "..." : "a") << row;
    } else {
      EXPECT_EQ(h->maxhist, number) << row;
      EXPECT_EQ(h->entries().size(), std::min(number, 4)) << row;
      EXPECT_EQ(entrycaptions(menu).size(), std::min(number, 4)) << row;
    }
  }
  // Cancel changes nothing.
  QMenu menu;
  const auto h = start(menu);
  ModalScript answers({filestest::cancel()});
  h->setmaxhistclick();
  EXPECT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(h->maxhist, 10);
  EXPECT_EQ(readfile(path("openmax.his")), "<missing>");
}

// The item file holds an entry a line: a text with a line break would come back as two entries
// (issue 19). The owner's rule keeps out other texts, also lines of an item file.
TEST_F(HistoryTest, LineBreaksAndRefusedTextsNeverBecomeEntries) {
  ASSERT_TRUE(writefile(path("openfiles.his"), "/kept.txt\r\nrelative.txt\r\n/also.txt\r\n"));
  QMenu menu;
  menu.addAction(QStringLiteral("&Browse..."));
  TMYcustomhistory h(nullptr);
  h.Menuitem = &menu;
  h.histname = QStringLiteral("openfiles.his");
  h.Acceptitem = [](const QString& text) { return text.startsWith(u'/'); };
  h.inithistory();
  EXPECT_EQ(h.entries(), (QStringList{"/kept.txt", "/also.txt"}));
  for (const char* text : {"/new\nline.txt", "/new\rline.txt", "/a\r\nb", "relative.txt"})
    h.additem(QString::fromLatin1(text));
  EXPECT_EQ(h.entries(), (QStringList{"/kept.txt", "/also.txt"}));
  EXPECT_EQ(readfile(path("openfiles.his")), "/kept.txt\r\n/also.txt\r\n");
}

TEST_F(HistoryTest, FilesThatCannotBeWritten) {
  QMenu menu;
  const auto h = start(menu);
  // A folder where the number file should go: the component's own box, and the number holds.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("openmax.his")));
  {
    ModalScript answers({filestest::enter("3"), filestest::ok});
    h->setmaxhistclick();
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_EQ(answers.seen()[1].text,
              "Unable to save max history file " + path("openmax.his") + "!!");
    EXPECT_EQ(answers.seen()[1].caption, "Error");
  }
  EXPECT_EQ(h->maxhist, 3);

  // A folder where the item file should go: the error reaches the caller after the list and
  // the menu have changed.
  ASSERT_TRUE(QFile::remove(path("openfiles.his")));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("openfiles.his")));
  try {
    h->additem(QStringLiteral("kept.txt"));
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot create file " + path("openfiles.his").toStdString());
  }
  EXPECT_EQ(h->entries(), QStringList{"kept.txt"});
  EXPECT_EQ(entrycaptions(menu), QStringList{"kept.txt"});
  // Said once: the list goes on working in memory for the session (issue 19).
  EXPECT_NO_THROW(h->additem(QStringLiteral("more.txt")));
  EXPECT_EQ(h->entries(), (QStringList{"more.txt", "kept.txt"}));

  // The same at initialisation: the submenu is built and the files are read first.
  QMenu other;
  other.addAction(QStringLiteral("&Browse..."));
  TMYcustomhistory again(nullptr);
  again.Menuitem = &other;
  again.histname = QStringLiteral("openfiles.his");
  EXPECT_THROW(again.inithistory(), std::runtime_error);
  EXPECT_EQ(filestest::captions(&other), (QStringList{"&Browse...", ">>>"}));
}

} // namespace

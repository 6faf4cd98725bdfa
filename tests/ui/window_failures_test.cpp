// Failing disks and bad files met through the real commands: a device, a FIFO or a full file
// system as the save target, a file gone or unreadable by the time it is read, files far too
// big, history and settings files of absurd size or odd bytes, and the program killed in the
// middle of a save. Each shows its message and leaves every file the user had as it was.
//
// Cases that need another user, a file system of their own or a kill run the test program again
// as a child on a DISABLED_ test of its own (FailuresChild).
#include "app/MYcustomhistory.h"
#include "app/MyStatusBar.h"
#include "child_util.h"
#include "files_window.h"
#include "platform/memo.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::string_literals;
using childtest::Child;
using childtest::childenv;
using childtest::runchild;
using filestest::ModalScript;
using filestest::readfile;
using filestest::statof;
using filestest::writefile;

namespace {

class FailuresTest : public filestest::FilesTest {
protected:
  // The program started again with its program file in `folder`.
  void restartin(const QString& folder) {
    platform::setprogramfile(QDir(folder).filePath(QStringLiteral("lexitally")));
    restart();
  }
  // Panel 1 saved through Ctrl+S under `target`, Yes to the overwrite question; the texts of the
  // boxes after the dialog.
  std::vector<QString> save1(const QString& target) {
    ModalScript answers(
        {filestest::choose(target), filestest::press(QMessageBox::Yes), filestest::ok});
    shortcut(Qt::Key_S);
    std::vector<QString> texts = answers.texts();
    if (!texts.empty()) texts.erase(texts.begin());
    return texts;
  }
  // Closes the window through its close path; the boxes it showed.
  std::vector<QString> closewindow(bool& closed) {
    ModalScript answers({filestest::ok});
    closed = w->close();
    return answers.texts();
  }
  QString ini() const { return path("lexitally.ini"); }
  // A settings file that holds all eleven keys, several of them not at their defaults.
  std::string fullini(const std::string& eol = "\r\n") const {
    const std::vector<std::string> lines = {
        "[General]",        "work folder=" + dir.path().toStdString(),
        "wrap lines=0",     "[Count]",
        "specific words=0", "word=needle",
        "match case=1",     "whole words=0",
        "type count=0",     "[Convert]",
        "f12=45",           "t12=32",
        "f13=44&32",        "t13=32"};
    std::string out;
    for (const std::string& line : lines)
      out += line + eol;
    return out;
  }
};

// The tests that others run in a process of their own; ctest leaves them out.
class FailuresChild : public FailuresTest {};

TEST_F(FailuresTest, ADeviceOrAFifoAsTheSaveTargetIsWrittenAsItself) {
  const struct ::stat full = statof("/dev/full");
  ASSERT_TRUE(S_ISCHR(full.st_mode)) << "/dev/full is no device here";
  const QString fifo = path("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link("/dev/full", path("full.txt")));
  w->Memo1->setText("panel text\r\n");
  const struct {
    QString target;
    QString error; // empty: none
  } cases[] = {
      {"/dev/full", "Unable to save file: /dev/full!"},
      {path("full.txt"), "Unable to save file: " + path("full.txt") + "!"},
      {"/dev/null", ""},
      // Without a reader the FIFO takes nothing; the save does not wait for one.
      {fifo, "Unable to save file: " + fifo + "!"},
  };
  for (const auto& c : cases) {
    const std::vector<QString> texts = save1(c.target);
    std::vector<QString> expected{"File " + c.target + " exists already, really overwrite?"};
    if (!c.error.isEmpty()) expected.push_back(c.error);
    EXPECT_EQ(texts, expected) << c.target.toStdString();
    EXPECT_EQ(w->openH->entries().front(), c.target);
    EXPECT_EQ(w->save1H->entries().front(), c.target);
  }
  // With a reader, the FIFO carries the text.
  const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(save1(fifo).size(), 1u);
  char got[64] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 12);
  EXPECT_STREQ(got, "panel text\r\n");
  ::close(reader);
  // A reader that goes away part of the way: the save fails, the program goes on.
  std::thread leaving([&] {
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY); // waits for the save
    char some[1024];
    EXPECT_GT(::read(fd, some, sizeof some), 0);
    ::close(fd);
  });
  std::string more;
  while (more.size() < 1024 * 1024) // more than the FIFO holds
    more += std::string(98, 'x') + "\r\n";
  w->Memo1->setText(more);
  EXPECT_EQ(save1(fifo),
            (std::vector<QString>{"File " + fifo + " exists already, really overwrite?",
                                  "Unable to save file: " + fifo + "!"}));
  leaving.join();

  // Every target is what it was: the devices, the FIFO, the link; nothing new beside them.
  const struct ::stat after = statof("/dev/full");
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(after.st_rdev, full.st_rdev);
  EXPECT_TRUE(S_ISCHR(statof("/dev/null").st_mode));
  EXPECT_TRUE(S_ISFIFO(statof(fifo).st_mode));
  EXPECT_TRUE(S_ISLNK(statof(path("full.txt")).st_mode));
  EXPECT_EQ(QDir("/dev").entryList({"full*", "null*"}, QDir::AllEntries | QDir::System),
            (QStringList{"full", "null"}));
  EXPECT_EQ(QDir(dir.path()).entryList({"f*"}, QDir::AllEntries | QDir::System),
            (QStringList{"fifo", "full.txt"}));
}

TEST_F(FailuresTest, ASettingsFileThatIsNoRegularFileReadsAsEmptyAndFailsToBeWritten) {
  // A link to /dev/full, whose zeros never end, and a FIFO, which would hold up the start-up
  // until someone writes into it: both read as empty; neither takes what the close writes,
  // which shows the error and keeps the window open.
  const struct {
    const char* what;
    std::function<bool()> make;
    bool (*kind)(mode_t);
  } cases[] = {
      {"link to /dev/full", [&] { return QFile::link("/dev/full", ini()); },
       [](mode_t m) { return S_ISLNK(m); }},
      {"FIFO", [&] { return ::mkfifo(QFile::encodeName(ini()).constData(), 0600) == 0; },
       [](mode_t m) { return S_ISFIFO(m); }},
  };
  for (const auto& c : cases) {
    QFile::remove(ini());
    ASSERT_TRUE(c.make()) << c.what;
    restart();
    EXPECT_TRUE(w->wlMI->isChecked()) << c.what; // the defaults
    bool closed = true;
    EXPECT_EQ(closewindow(closed), std::vector<QString>{"Unable to write to " + ini() + "."})
        << c.what;
    EXPECT_FALSE(closed);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(c.kind(statof(ini()).st_mode)) << c.what;
  }
  EXPECT_TRUE(S_ISCHR(statof("/dev/full").st_mode));
}

// Run by the test below in a mount namespace of its own: its small file systems go with it.
TEST_F(FailuresChild, DISABLED_FullFileSystem) {
  ASSERT_EQ(qEnvironmentVariable("LEXITALLY_PRIVATE_MOUNTS"), "1") << "only in its own namespace";
  const auto smallfs = [&](const char* name) {
    const QString folder = path(name);
    return QDir(dir.path()).mkdir(name) &&
           ::mount("lexitally", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=256k") ==
               0;
  };
  if (!smallfs("small") || !smallfs("prog")) GTEST_SKIP() << "cannot mount here";

  // A panel file: the save runs out of room half-way; the old file stays whole.
  const std::string old(100 * 1024, 'o');
  const QString target = path("small/old.txt");
  ASSERT_TRUE(writefile(target, old));
  std::string text;
  while (text.size() < 1024 * 1024)
    text += "new text\r\n";
  w->Memo1->setText(text);
  EXPECT_EQ(save1(target),
            (std::vector<QString>{"File " + target + " exists already, really overwrite?",
                                  "Unable to save file: " + target + "!"}));
  EXPECT_EQ(readfile(target), old);
  EXPECT_EQ(w->save1H->entries().front(), target);
  // A new file: nothing half-written is left.
  const QString fresh = path("small/new.txt");
  EXPECT_EQ(save1(fresh), std::vector<QString>{"Unable to save file: " + fresh + "!"});
  EXPECT_EQ(w->stb1->status(), "Saving panel 1 to " + fresh + "...");
  EXPECT_EQ(QDir(path("small")).entryList(QDir::Files | QDir::Hidden), QStringList{"old.txt"});

  // The program's own files on a file system that is full.
  ASSERT_TRUE(writefile(path("prog/lexitally.ini"), "[Count]\r\nword=kept\r\n"));
  ASSERT_TRUE(writefile(path("a.txt"), "opened"));
  restartin(path("prog"));
  EXPECT_EQ(w->tocountE->text(), "kept");
  const std::string itemfile = readfile(path("prog/openfiles.his"));
  {
    QFile ballast(path("prog/ballast"));
    ASSERT_TRUE(ballast.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'b');
    while (ballast.write(block) == block.size()) {
    }
  }
  // The panel takes the file; the first history cannot be written and the command ends.
  ModalScript answers({filestest::choose(path("a.txt")), filestest::ok});
  shortcut(Qt::Key_O);
  EXPECT_EQ(answers.texts().back(), "Cannot create file " + path("prog/openfiles.his") + ".");
  EXPECT_EQ(w->Memo1->text(), "opened");
  EXPECT_EQ(readfile(path("prog/openfiles.his")), itemfile);
  EXPECT_TRUE(w->save1H->entries().isEmpty());
  // The settings file cannot be written: the window stays open, the file as it was.
  bool closed = true;
  EXPECT_EQ(closewindow(closed),
            std::vector<QString>{"Unable to write to " + path("prog/lexitally.ini") + "."});
  EXPECT_FALSE(closed);
  EXPECT_EQ(readfile(path("prog/lexitally.ini")), "[Count]\r\nword=kept\r\n");
  // With room again the close goes through.
  ASSERT_TRUE(QFile::remove(path("prog/ballast")));
  EXPECT_TRUE(closewindow(closed).empty());
  EXPECT_TRUE(closed);
  EXPECT_TRUE(readfile(path("prog/lexitally.ini")).starts_with("[Count]\r\nword=kept\r\n"));
  EXPECT_EQ(QDir(path("prog")).entryList({"lexitally*"}, QDir::Files | QDir::Hidden),
            QStringList{"lexitally.ini"});
}

TEST(Failures, AFullFileSystemMidWrite) {
  const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
  if (::geteuid() != 0 || unshare.isEmpty())
    GTEST_SKIP() << "a small file system of its own needs root and unshare";
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  QProcessEnvironment env = childenv(tmp.path());
  env.insert(QStringLiteral("LEXITALLY_PRIVATE_MOUNTS"), QStringLiteral("1"));
  const Child child = runchild("FailuresChild.DISABLED_FullFileSystem", env,
                               {unshare, "--mount", "--propagation", "private", "--"});
  if (child.output.contains("unshare failed")) GTEST_SKIP() << "unshare is refused here";
  if (child.output.contains("cannot mount here")) GTEST_SKIP() << "mounting is refused here";
  EXPECT_EQ(child.code, 0) << child.output.toStdString();
  EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
}

TEST_F(FailuresTest, AFileGoneBetweenTheDialogAndTheRead) {
  const QString file = path("gone.txt");
  ASSERT_TRUE(writefile(file, "text"));
  w->Memo1->setText("kept");
  const std::string itemfile = readfile(path("openfiles.his"));
  ModalScript answers({[&](QWidget* modal) {
                         filestest::choose(file)(modal);
                         QFile::remove(file);
                       },
                       filestest::ok});
  shortcut(Qt::Key_O);
  EXPECT_EQ(answers.texts().back(), "Cannot open file " + file + ".");
  EXPECT_EQ(w->Memo1->text(), "kept");
  EXPECT_TRUE(w->openH->entries().isEmpty());
  EXPECT_EQ(readfile(path("openfiles.his")), itemfile);
}

// Run by the test below as a user other than root, to whom permissions apply.
TEST_F(FailuresChild, DISABLED_UnreadableAndReadOnlyFiles) {
  ASSERT_NE(::geteuid(), 0u);
  const QString unreadable = path("unreadable.txt");
  ASSERT_TRUE(writefile(unreadable, "secret"));
  ASSERT_TRUE(QFile::setPermissions(unreadable, QFile::WriteOwner));
  w->Memo1->setText("kept");
  {
    ModalScript answers({filestest::choose(unreadable), filestest::ok});
    shortcut(Qt::Key_O);
    EXPECT_EQ(answers.texts().back(), "Cannot open file " + unreadable + ".");
    EXPECT_EQ(answers.seen().back().reason, "Permission denied"); // issue 19
  }
  EXPECT_EQ(w->Memo1->text(), "kept");
  EXPECT_TRUE(w->openH->entries().isEmpty());

  const QString readonly = path("readonly.txt");
  ASSERT_TRUE(writefile(readonly, "old"));
  ASSERT_TRUE(QFile::setPermissions(readonly, QFile::ReadOwner));
  EXPECT_EQ(save1(readonly),
            (std::vector<QString>{"File " + readonly + " exists already, really overwrite?",
                                  "Unable to save file: " + readonly + "!"}));
  EXPECT_EQ(readfile(readonly), "old");
  EXPECT_EQ(w->openH->entries().front(), readonly);
  EXPECT_EQ(w->save1H->entries().front(), readonly);
}

TEST(Failures, AFileMadeUnreadableOrReadOnly) {
  QString skipped;
  const Child child =
      childtest::runasuser(QStringLiteral("FailuresChild.DISABLED_UnreadableAndReadOnlyFiles"),
                           QProcessEnvironment::systemEnvironment(), skipped);
  if (!skipped.isEmpty()) GTEST_SKIP() << skipped.toStdString();
  EXPECT_EQ(child.code, 0) << child.output.toStdString();
  EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
}

TEST_F(FailuresTest, AHugeSparseFileIsRefusedAtOnceForThePanelsCapacity) {
  // 64 GB that take no room: a line, then a hole, which reads as NUL bytes. A file keeps its
  // NULs (issue 17), so this one is larger than a panel holds, which its size tells before a
  // byte is read.
  const QString file = path("sparse.txt");
  ASSERT_TRUE(writefile(file, "head line\r\n"));
  ASSERT_TRUE(QFile(file).resize(qint64{64} << 30));
  w->Memo1->setText("kept");
  ModalScript answers({filestest::choose(file), filestest::ok});
  shortcut(Qt::Key_O);
  ASSERT_EQ(answers.seen().size(), 2u);
  EXPECT_EQ(answers.seen()[1].text, "Text exceeds memo capacity.");
  EXPECT_EQ(w->Memo1->text(), "kept");
}

TEST_F(FailuresTest, AHistoryFileOfAHundredThousandLines) {
  std::string lines;
  for (int i = 0; i < 100000; ++i)
    lines += "/texts/file" + std::to_string(i) + ".txt\r\n";
  ASSERT_TRUE(writefile(path("openfiles.his"), lines));
  {
    ModalScript answers({filestest::ok});
    restart();
    // Only the first maxhist entries are shown; the rebuild says so.
    EXPECT_EQ(answers.texts(), std::vector<QString>{"count > maxhist??"});
    EXPECT_EQ(answers.seen()[0].caption, "Lexitally");
  }
  EXPECT_EQ(w->openH->entries().size(), 100000);
  QStringList first;
  for (int i = 0; i < 10; ++i)
    first << QStringLiteral("/texts/file%1.txt").arg(i);
  EXPECT_EQ(filestest::captions(w->Open1).mid(2), first);
  EXPECT_EQ(readfile(path("openfiles.his")), lines);

  // Every rebuild says it again and keeps every line; a new name takes the place of the entry
  // at maxhist.
  ASSERT_TRUE(writefile(path("new.txt"), "new"));
  {
    ModalScript answers({filestest::choose(path("new.txt")), filestest::ok});
    shortcut(Qt::Key_O);
    EXPECT_EQ(answers.texts().back(), "count > maxhist??");
    EXPECT_EQ(answers.seen().size(), 2u);
  }
  EXPECT_EQ(w->Memo1->text(), "new");
  EXPECT_EQ(w->openH->entries().size(), 100000);
  EXPECT_EQ(w->openH->entries().front(), path("new.txt"));
  EXPECT_EQ(w->save1H->entries(), QStringList{path("new.txt")});

  // "Set &max. history items" trims the list to its maximum.
  {
    ModalScript answers({filestest::enter("10")});
    clickmenu({w->Open1->menuAction(), w->openH->histmenu->menuAction(), w->openH->setmaxhistMI});
    EXPECT_EQ(answers.seen().size(), 1u);
  }
  // The new name and the first nine; the tenth was the one at maxhist.
  std::string trimmed = path("new.txt").toStdString() + "\r\n";
  for (int i = 0; i < 9; ++i)
    trimmed += "/texts/file" + std::to_string(i) + ".txt\r\n";
  EXPECT_EQ(w->openH->entries().size(), 10);
  EXPECT_EQ(readfile(path("openfiles.his")), trimmed);
}

TEST_F(FailuresTest, ASettingsFileOfTenThousandSections) {
  std::string stored;
  for (int i = 0; i < 10000; ++i)
    stored += "[Section " + std::to_string(i) + "]\r\nkey=value " + std::to_string(i) + "\r\n";
  stored += fullini();
  ASSERT_TRUE(writefile(ini(), stored));
  restart();
  EXPECT_EQ(w->tocountE->text(), "needle");
  EXPECT_FALSE(w->wlMI->isChecked());
  EXPECT_TRUE(w->mcCB->isChecked());
  bool closed = false;
  EXPECT_TRUE(closewindow(closed).empty());
  EXPECT_TRUE(closed);
  EXPECT_EQ(readfile(ini()), stored);
}

TEST_F(FailuresTest, SettingsFilesWithOddBytes) {
  const std::string full = fullini();
  const struct {
    const char* what;
    std::string stored;
    std::string written; // empty: the same as stored
  } cases[] = {
      {"CR line ends", fullini("\r"), full},
      {"LF line ends", fullini("\n"), full},
      {"invalid UTF-8 in other lines", "[Other \xFF]\r\nname=\xC3(\xFE\r\n\x80\xBF=\xF8\r\n" + full,
       ""},
      {"NUL bytes in other lines", "[Other]\r\nvalue=a\0b\r\n\0\r\n\0[Count]\r\n"s + full, ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(writefile(ini(), c.stored));
    restart();
    EXPECT_EQ(w->tocountE->text(), "needle") << c.what;
    EXPECT_FALSE(w->wlMI->isChecked()) << c.what;
    EXPECT_EQ(w->ft12L->text(), R"(From: "hyphen" to: "space")") << c.what;
    bool closed = false;
    EXPECT_TRUE(closewindow(closed).empty()) << c.what;
    EXPECT_TRUE(closed);
    EXPECT_EQ(readfile(ini()), c.written.empty() ? c.stored : c.written) << c.what;
  }
  // Odd bytes in the values the program reads: read as they are, or as Windows-1252 where they
  // are not UTF-8, and written back as the program holds them.
  ASSERT_TRUE(writefile(ini(), "[Count]\r\nword=wo\0rd\r\n[General]\r\nwrap lines=0\0 1\r"s));
  restart();
  EXPECT_EQ(w->tocountE->text(), QString("wo") + QChar(0) + "rd");
  EXPECT_TRUE(w->wlMI->isChecked()); // no number: the default
  bool closed = false;
  EXPECT_TRUE(closewindow(closed).empty());
  EXPECT_TRUE(readfile(ini()).starts_with("[Count]\r\nword=wo\0rd\r\n"s));
  // An empty file reads as none.
  ASSERT_TRUE(writefile(ini(), ""));
  restart();
  EXPECT_TRUE(w->wlMI->isChecked());
  EXPECT_EQ(w->tocountE->text(), "");
}

TEST_F(FailuresTest, HistoryFilesWithOddBytes) {
  const struct {
    const char* what;
    std::string items, max, maxlen;
    QStringList entries;
    int maxhist, maxitemlen;
    std::vector<QString> boxes;
  } cases[] = {
      {"CR line ends", "/a.txt\r/b.txt\r", "3\r", "200\r", {"/a.txt", "/b.txt"}, 3, 200, {}},
      {"NUL bytes",
       "/a.txt\r\n/b\0.txt\r\nc.txt\r\n"s,
       "\0"s
       "5",
       "7\r\n\0"s,
       {"/a.txt", "/b"},
       10,
       7,
       {"Invalid number in openmax.his"}},
      {"invalid UTF-8",
       "/caf\xE9.txt\n/\xFF\xFE\n",
       "\xFF",
       "\xC3(",
       {QString::fromUtf8("/café.txt"), QString::fromUtf8("/ÿþ")},
       10,
       2000,
       {"Invalid number in openmax.his", "Invalid number in openmaxlen.his"}},
      {"empty files",
       "",
       "",
       "",
       {},
       10,
       2000,
       {"Invalid number in openmax.his", "Invalid number in openmaxlen.his"}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(writefile(path("openfiles.his"), c.items));
    ASSERT_TRUE(writefile(path("openmax.his"), c.max));
    ASSERT_TRUE(writefile(path("openmaxlen.his"), c.maxlen));
    ModalScript answers(std::vector<ModalScript::Step>(4, filestest::ok));
    restart();
    EXPECT_EQ(answers.texts(), c.boxes) << c.what;
    EXPECT_EQ(w->openH->entries(), c.entries) << c.what;
    EXPECT_EQ(filestest::captions(w->Open1).mid(2), c.entries) << c.what;
    EXPECT_EQ(w->openH->maxhist, c.maxhist) << c.what;
    EXPECT_EQ(w->openH->maxitemlen, c.maxitemlen) << c.what;
    // The number files are never written back; the item file is, as the list now stands.
    EXPECT_EQ(readfile(path("openmax.his")), c.max) << c.what;
    EXPECT_EQ(readfile(path("openmaxlen.his")), c.maxlen) << c.what;
    QString items;
    for (const QString& entry : c.entries)
      items += entry + "\r\n";
    EXPECT_EQ(readfile(path("openfiles.his")), items.toUtf8().toStdString()) << c.what;
  }
}

// The texts of the killed saves: different in every line and in length, so that a mix or a
// truncation of the two is neither.
std::string bigtext(const char* word, std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 64);
  // Lines of a kilobyte: the panel takes 50 MB of them in a second, where short lines would
  // take it half a minute.
  for (std::size_t line = 0; text.size() < bytes; ++line) {
    text += std::string(word) + " line " + std::to_string(line);
    text.append(1000, ' ');
    text += "\r\n";
  }
  return text;
}
std::string oldtext() {
  return bigtext("old", 30u << 20);
}
std::string newtext() {
  return bigtext("new", 50u << 20);
}
constexpr const char* kSaving = "<<saving>>";
constexpr const char* kSaved = "<<saved>>";

// Run by the test below, which kills it: saves a panel 1 of 50 MB over the file that the
// environment names, through Ctrl+S, the dialog and Yes to the overwrite question, and says on
// its output when the save begins (as Yes is pressed) and when it has ended.
TEST_F(FailuresChild, DISABLED_SaveFiftyMegabytes) {
  const QString target = qEnvironmentVariable("LEXITALLY_KILL_TARGET");
  ASSERT_FALSE(target.isEmpty());
  w->Memo1->setText(newtext());
  ModalScript answers({filestest::choose(target), [](QWidget* modal) {
                         std::printf("%s\n", kSaving);
                         std::fflush(stdout);
                         filestest::press(QMessageBox::Yes)(modal);
                       }});
  shortcut(Qt::Key_S);
  std::printf("%s\n", kSaved);
  std::fflush(stdout);
  EXPECT_EQ(answers.seen().size(), 2u);
}

TEST(Failures, KilledWhileSavingTheFileIsOldOrNewAndWhole) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString target = tmp.filePath("big.txt");
  const std::string old = oldtext(), fresh = newtext();
  QProcessEnvironment env = childenv(tmp.path());
  env.insert(QStringLiteral("LEXITALLY_KILL_TARGET"), target);

  // Starts a child and waits for its save to begin; the time since then on the clock.
  QElapsedTimer clock;
  auto startsave = [&](QProcess& child) {
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=FailuresChild.DISABLED_SaveFiftyMegabytes",
                 "--gtest_also_run_disabled_tests"});
    QByteArray output;
    while (!output.contains(kSaving) && child.waitForReadyRead(120000))
      output += child.readAllStandardOutput();
    clock.start();
    return output.contains(kSaving);
  };
  // One save to its end: how long a save takes here.
  auto fullsave = [&] {
    QProcess child;
    if (!startsave(child)) return qint64{-1};
    QByteArray output;
    while (!output.contains(kSaved) && child.waitForReadyRead(120000))
      output += child.readAllStandardOutput();
    const qint64 took = clock.elapsed();
    child.waitForFinished(120000);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    return output.contains(kSaved) ? took : qint64{-1};
  };
  ASSERT_TRUE(writefile(target, old));
  const qint64 span = fullsave();
  ASSERT_GE(span, 0);
  ASSERT_EQ(readfile(target), fresh);

  // Kills at moments spread over the save and a little beyond, as many as fit the time (the
  // sanitized build is slow), drawn from a fixed seed; LEXITALLY_KILL_SEED replays another. A
  // kill landed in the save when the child had not said that the save was over: the test goes
  // on, within a bound, until enough did, or it proved nothing.
  const unsigned seedvalue =
      qEnvironmentVariableIsSet("LEXITALLY_KILL_SEED")
          ? static_cast<unsigned>(qEnvironmentVariableIntValue("LEXITALLY_KILL_SEED"))
          : 20261217u;
  std::printf("kill moments from seed %u (LEXITALLY_KILL_SEED)\n", seedvalue);
  std::fflush(stdout);
  std::mt19937 random(seedvalue);
  std::uniform_int_distribution<qint64> moment(0, span + span / 2);
  constexpr int kLandedWanted = 3, kMostKills = 30;
  int olds = 0, news = 0, kills = 0, landed = 0;
  QElapsedTimer budget;
  budget.start();
  while (kills < kMostKills &&
         (landed < kLandedWanted || (kills < 20 && (kills < 5 || budget.elapsed() < 60000)))) {
    ASSERT_TRUE(writefile(target, old));
    QProcess child;
    ASSERT_TRUE(startsave(child));
    const qint64 at = moment(random);
    QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, at - clock.elapsed())));
    child.kill(); // SIGKILL
    child.waitForFinished(30000);
    ++kills;
    if (!child.readAllStandardOutput().contains(kSaved)) ++landed;
    const std::string now = readfile(target);
    if (now == old)
      ++olds;
    else if (now == fresh)
      ++news;
    else
      ADD_FAILURE() << "killed " << at << " ms into a save of " << span << " ms (seed " << seedvalue
                    << "): " << now.size() << " bytes, neither the old text (" << old.size()
                    << ") nor the new one (" << fresh.size() << ")";
  }
  std::printf("%d kills over a save of %lld ms, %d of them during the save: %d left the old "
              "text, %d the new one\n",
              kills, static_cast<long long>(span), landed, olds, news);
  EXPECT_GE(landed, kLandedWanted)
      << "too few kills landed during the save (seed " << seedvalue << ")";
  // Whatever the kills left behind, the next save goes through.
  ASSERT_TRUE(writefile(target, old));
  EXPECT_GE(fullsave(), 0);
  EXPECT_EQ(readfile(target), fresh);
  const QStringList left = QDir(tmp.path()).entryList({"big.txt*"}, QDir::Files | QDir::Hidden);
  std::printf("files beside the target afterwards: %s\n", left.join(' ').toUtf8().constData());
}

} // namespace

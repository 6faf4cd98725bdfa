// Files kept whole and in place (issue 19): a file with NUL bytes opens and saves whole
// (issue 17); a save keeps the file's owner, group, mode and hard links; file names
// that cannot be history entries; the system's reason in the error boxes; boxes that stay
// small for a path of any length.
#include "app/MYcustomhistory.h"
#include "app/MyStatusBar.h"
#include "child_util.h"
#include "files_window.h"
#include "platform/memo.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace std::string_literals;
using filestest::ModalScript;
using filestest::readfile;
using filestest::statof;
using filestest::writefile;

namespace {

class KeepFilesTest : public filestest::FilesTest {
protected:
  // The entry of a history that names `name`, chosen through the File menu.
  void chooseentry(QMenu* menu, const QString& name) {
    QAction* entry = nullptr;
    for (QAction* item : menu->actions())
      if (item->text() == name) entry = item;
    ASSERT_NE(entry, nullptr) << name.toStdString();
    clickmenu({menu->menuAction(), entry});
  }
  // Panel 1 saved through Ctrl+S under `target`, Yes to the overwrite question.
  std::vector<filestest::Seen> save1(const QString& target) {
    ModalScript answers(
        {filestest::choose(target), filestest::press(QMessageBox::Yes), filestest::ok});
    shortcut(Qt::Key_S);
    return answers.seen();
  }
};

// Run as a user other than root by the test below it.
class KeepFilesChild : public KeepFilesTest {};

} // namespace

// A file with NUL bytes opens whole and saves back whole, without a question (issue 17: the
// text is no longer cut at its first NUL).
TEST_F(KeepFilesTest, AFileWithNulBytesOpensWholeAndSavesBackUnchanged) {
  const std::string bytes = "MZ\r\nhead\0tail and more\0\xFF\r\n"s;
  const QString file = path("binary.bin");
  ASSERT_TRUE(writefile(file, bytes));
  {
    ModalScript answers({filestest::choose(file)});
    shortcut(Qt::Key_O);
    EXPECT_EQ(answers.seen().size(), 1u);
  }
  // Plainly not UTF-8: Windows-1252, so the last byte is the character U+00FF.
  EXPECT_EQ(w->Memo1->text(), "MZ\r\nhead\0tail and more\0\xC3\xBF\r\n"s);
  ASSERT_TRUE(writefile(file, "changed meanwhile"));
  {
    ModalScript none({});
    chooseentry(w->Panel1Saveas1, file);
    EXPECT_TRUE(none.seen().empty());
  }
  EXPECT_EQ(readfile(file), bytes);
}

TEST_F(KeepFilesTest, AFileNameWithALineBreakOpensAndSavesButNeverEntersTheHistories) {
  const QString file = path("new\nline.txt");
  ASSERT_TRUE(writefile(file, "text"));
  ASSERT_TRUE(writefile(path("plain.txt"), "plain"));
  // A file manager can drop such a name onto panel 1; the dialog's name box cannot take it.
  auto drop = [&] {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    filestest::dropon(w->Memo1, data);
  };
  drop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->Memo1->text() == "text"; }));
  w->Memo1->setText("saved");
  {
    ModalScript answers({filestest::choose(path("plain.txt")), filestest::press(QMessageBox::Yes)});
    shortcut(Qt::Key_S);
  }
  drop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->Memo1->text() == "text"; }));
  for (const TMYcustomhistory* h : {w->openH, w->save1H})
    EXPECT_EQ(h->entries(), QStringList{path("plain.txt")});
  EXPECT_TRUE(w->save2H->entries().isEmpty());
  ModalScript none({});
  restart();
  EXPECT_TRUE(none.seen().empty());
  EXPECT_EQ(w->openH->entries(), QStringList{path("plain.txt")});
}

TEST_F(KeepFilesTest, ADamagedItemFileLoadsWithoutBoxesAndKeepsOnlyFullPaths) {
  // Ten entries, one of them split in two by a line break that an older version let in.
  std::string lines;
  QStringList kept;
  for (int k = 0; k < 9; ++k) {
    kept.append(path(QString("f%1.txt").arg(k)));
    lines += kept.back().toStdString() + "\r\n";
  }
  lines += path("new").toStdString() + "\r\nline.txt\r\n";
  kept.append(path("new"));
  ASSERT_TRUE(writefile(path("save1files.his"), lines));
  ModalScript none({});
  restart();
  EXPECT_TRUE(none.seen().empty());
  EXPECT_EQ(w->save1H->entries(), kept);
  EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("line.txt")));
}

// The saved file is the same file: its owner, group and mode, and its other names.
TEST_F(KeepFilesTest, SavingAsRootKeepsOwnerGroupModeAndHardLinks) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root gives files to other users";
  struct Case {
    const char* name;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool linked;
  };
  const Case cases[] = {
      {"nobodys.txt", 65534, 65534, 0640, false}, {"readonly.txt", 0, 0, 0444, false},
      {"linked.txt", 0, 0, 0644, true},           {"nobodys-linked.txt", 65534, 65534, 0600, true},
      {"setgid.txt", 0, 65534, 02750, false},
  };
  w->Memo1->setText("new\r\n");
  for (const Case& c : cases) {
    const QString file = path(c.name);
    const QString other = file + ".link";
    ASSERT_TRUE(writefile(file, "old"));
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), c.uid, c.gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.mode), 0);
    if (c.linked) {
      ASSERT_TRUE(QFile::remove(other) || !QFileInfo::exists(other));
      ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()),
                0);
    }
    const struct ::stat before = statof(file);
    EXPECT_EQ(save1(file).size(), 2u) << c.name; // the dialog and the overwrite question
    const struct ::stat after = statof(file);
    EXPECT_EQ(readfile(file), "new\r\n") << c.name;
    EXPECT_EQ(after.st_uid, c.uid) << c.name;
    EXPECT_EQ(after.st_gid, c.gid) << c.name;
    EXPECT_EQ(after.st_mode & 07777, c.mode) << c.name;
    if (c.linked) {
      EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
      EXPECT_EQ(readfile(other), "new\r\n") << c.name;
    }
  }
  // No copy of the new text is left behind.
  EXPECT_TRUE(QDir(dir.path()).entryList({".lexitally-*"}, QDir::Hidden | QDir::Files).isEmpty());
}

// Run as nobody: files of another owner that nobody may write, its own file with a second
// name, and its own file in a folder that refuses new files. The parent checks the owners.
TEST_F(KeepFilesChild, DISABLED_SavingAsAnotherUserKeepsTheFiles) {
  ASSERT_NE(::geteuid(), 0u);
  const QDir files(QString::fromLocal8Bit(qgetenv("LEXITALLY_KEEPFILES")));
  w->Memo1->setText("new\r\n");
  for (const char* name : {"roots.txt", "mine.txt", "fixed/mine.txt"}) {
    const QString file = files.filePath(name);
    EXPECT_EQ(save1(file).size(), 2u) << name;
    EXPECT_EQ(readfile(file), "new\r\n") << name;
  }
  EXPECT_EQ(readfile(files.filePath("mine.link")), "new\r\n");

  // A rewrite in place that cannot be finished (here: files may not grow past 4 KiB) leaves the
  // file as it was: the new text must be whole in a copy before the file is touched.
  std::signal(SIGXFSZ, SIG_IGN);
  const ::rlimit small{4096, 4096};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  w->Memo1->setText(std::string(8192, 'x'));
  const std::vector<filestest::Seen> seen = save1(files.filePath("fixed/mine.txt"));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[2].text.startsWith("Unable to save file")) << seen[2].text.toStdString();
  EXPECT_EQ(seen[2].reason, "File too large");
  EXPECT_EQ(readfile(files.filePath("fixed/mine.txt")), "new\r\n");
}

TEST(KeepFiles, SavingAsAnotherUserKeepsOwnerModeAndLinks) {
  if (::geteuid() != 0) GTEST_SKIP() << "the files of another owner need root to set them up";
  // Under /tmp itself: the other user must reach the files.
  QTemporaryDir tmp(QStringLiteral("/tmp/lexitally-keepfiles-XXXXXX"));
  ASSERT_TRUE(tmp.isValid());
  const QDir files(tmp.path());
  auto file = [&](const char* name) { return QFile::encodeName(files.filePath(name)); };
  ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0777), 0);
  ASSERT_TRUE(files.mkdir("fixed"));
  for (const char* name : {"roots.txt", "mine.txt", "fixed/mine.txt"})
    ASSERT_TRUE(writefile(files.filePath(name), "old"));
  ASSERT_EQ(::chmod(file("roots.txt").constData(), 0666), 0);
  for (const char* name : {"mine.txt", "fixed/mine.txt"}) {
    ASSERT_EQ(::chown(file(name).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(file(name).constData(), 0640), 0);
  }
  ASSERT_EQ(::link(file("mine.txt").constData(), file("mine.link").constData()), 0);
  ASSERT_EQ(::chmod(file("fixed").constData(), 0555), 0);
  const struct ::stat mine = statof(files.filePath("mine.txt"));

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LEXITALLY_KEEPFILES"), tmp.path());
  QString skipped;
  const childtest::Child child = childtest::runasuser(
      QStringLiteral("KeepFilesChild.DISABLED_SavingAsAnotherUserKeepsTheFiles"), env, skipped);
  if (!skipped.isEmpty()) GTEST_SKIP() << skipped.toStdString();
  EXPECT_EQ(child.code, 0) << child.output.toStdString();
  EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();

  const struct ::stat roots = statof(files.filePath("roots.txt"));
  EXPECT_EQ(roots.st_uid, 0u);
  EXPECT_EQ(roots.st_mode & 07777, 0666u);
  EXPECT_EQ(statof(files.filePath("mine.txt")).st_ino, mine.st_ino);
  const struct ::stat fixed = statof(files.filePath("fixed/mine.txt"));
  EXPECT_EQ(fixed.st_uid, 65534u);
  EXPECT_EQ(fixed.st_mode & 07777, 0640u);
  ::chmod(file("fixed").constData(), 0755);
}

// The designed message, and below it what the system said.
TEST_F(KeepFilesTest, ErrorBoxesGiveTheSystemsReason) {
  const QString fifo = path("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.txt"));
  ASSERT_TRUE(writefile(path("plain.txt"), "x"));
  w->Memo1->setText("text");
  struct Case {
    QString target;
    const char* reason;
  };
  const std::vector<Case> throughdialog = {
      {path("missing/new.txt"), "No such file or directory"},
      {path("plain.txt/new.txt"), "Not a directory"},
  };
  for (const Case& c : throughdialog) {
    ModalScript answers({filestest::choose(c.target), filestest::ok});
    shortcut(Qt::Key_S);
    ASSERT_EQ(answers.seen().size(), 2u) << c.target.toStdString();
    EXPECT_EQ(answers.seen()[1].text, "Unable to save file: " + c.target + "!");
    EXPECT_EQ(answers.seen()[1].reason, c.reason) << c.target.toStdString();
  }
  const std::vector<Case> throughhistory = {
      {path("folder.txt"), "Is a directory"},
      {QStringLiteral("/dev/full"), "No space left on device"},
      {fifo, "No such device or address"}, // no reader
  };
  std::string lines;
  for (const Case& c : throughhistory)
    lines += c.target.toStdString() + "\r\n";
  ASSERT_TRUE(writefile(path("save1files.his"), lines));
  ASSERT_TRUE(writefile(path("openfiles.his"), fifo.toStdString() + "\r\n"));
  restart();
  w->Memo1->setText("text");
  for (const Case& c : throughhistory) {
    ModalScript answers({filestest::ok});
    chooseentry(w->Panel1Saveas1, c.target);
    ASSERT_EQ(answers.seen().size(), 1u) << c.target.toStdString();
    EXPECT_EQ(answers.seen()[0].text, "Unable to save file: " + c.target + "!");
    EXPECT_EQ(answers.seen()[0].reason, c.reason) << c.target.toStdString();
  }
  ModalScript answers({filestest::ok});
  chooseentry(w->Open1, fifo);
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].text, "Cannot open file " + fifo + ".");
  EXPECT_EQ(answers.seen()[0].reason, "Not a regular file");
  EXPECT_EQ(w->Memo1->text(), "text");
}

TEST_F(KeepFilesTest, AnEntryOfAMegabyteIsShownShortInItsMenuAndBox) {
  const QString name = "/" + QString(1 << 20, u'x') + "/missing.txt";
  ASSERT_TRUE(writefile(path("openfiles.his"), name.toStdString() + "\r\n"));
  restart();
  const int screen = w->screen()->availableGeometry().width();
  // The entry fits the screen, so the mouse can reach it.
  EXPECT_LE(QFontMetrics(w->Open1->font()).horizontalAdvance(w->Open1->actions().at(2)->text()),
            screen / 2);
  int width = 0;
  ModalScript answers({[&](QWidget* box) {
    width = box->width();
    filestest::ok(box);
  }});
  clickmenu({w->Open1->menuAction(), w->Open1->actions().at(2)});
  ASSERT_EQ(answers.seen().size(), 1u);
  // Long runs may break anywhere: zero-width spaces mark where.
  const QString text = QString(answers.seen()[0].text).remove(QChar(0x200B));
  EXPECT_LT(text.size(), 1000);
  EXPECT_TRUE(text.startsWith("File /xxx")) << text.toStdString();
  EXPECT_TRUE(text.endsWith("xxx/missing.txt does not exist (anymore)!")) << text.toStdString();
  EXPECT_LT(width, screen);
}

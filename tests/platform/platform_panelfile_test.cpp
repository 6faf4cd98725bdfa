// Files read and written whole: what a failed read says, how a file is replaced (a new file
// that takes the old one's place, keeping its permissions), the one case written in place, and
// the file dialogs' filters.
#include "engine/memotext.h"
#include "files_util.h"
#include "platform/filedialog.h"
#include "platform/panelfile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using filestest::readfile;
using filestest::writefile;

namespace {

ino_t inode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

TEST(PanelFile, AFileThatCannotBeReadSaysWhich) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const QString& path : {dir.path(), dir.filePath("missing.txt")}) {
    try {
      platform::readbytes(path);
      ADD_FAILURE() << "no error for " << path.toStdString();
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot open file " + path.toStdString());
    }
  }
  ASSERT_TRUE(writefile(dir.filePath("ten.txt"), "0123456789"));
  EXPECT_EQ(platform::readbytes(dir.filePath("ten.txt"), 4), "0123");
  EXPECT_EQ(platform::readbytes(dir.filePath("ten.txt")), "0123456789");
}

// A file read straight into a panel model (issue 16): several parts long, line ends of every
// kind (some cut between parts) made CR LF, the text ending at a NUL, progress after every
// part, and a text beyond the capacity refused.
TEST(PanelFile, AFileIsReadIntoAPanelModelInParts) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::string bytes;
  std::string expected;
  for (int i = 0; bytes.size() < (3u << 20) + 7; ++i) {
    const char* ends[] = {"\n", "\r\n", "\r", "\n\r"};
    const std::string line = "line " + std::to_string(i);
    bytes += line + ends[i % 4];
    expected += line + (i % 4 == 3 ? "\r\n\r\n" : "\r\n");
  }
  const QString path = dir.filePath("parts.txt");
  ASSERT_TRUE(writefile(path, bytes + '\0' + "after the NUL"));
  std::size_t cutat = 0;
  std::vector<std::uint64_t> progress;
  engine::BlockText model =
      platform::readpanelmodel(path, &cutat, [&](std::uint64_t read, std::uint64_t size) {
        EXPECT_EQ(size, bytes.size() + 14);
        progress.push_back(read);
      });
  std::string text;
  model.copy(0, model.size(), text);
  EXPECT_EQ(text, expected);
  EXPECT_EQ(cutat, bytes.size());
  EXPECT_GT(progress.size(), 2u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(model.linecount(),
            static_cast<std::uint64_t>(std::count(expected.begin(), expected.end(), '\n')) + 1);

  ASSERT_TRUE(writefile(path, "a\nb"));
  EXPECT_EQ(platform::readpanelmodel(path, &cutat).size(), 4u);
  EXPECT_EQ(cutat, std::string::npos);

  // Line ends that grow past the capacity.
  engine::setmemocapacity(8);
  ASSERT_TRUE(writefile(path, "\n\n\n\n\n"));
  EXPECT_THROW(platform::readpanelmodel(path), std::runtime_error);
  engine::setmemocapacity(0);
}

TEST(PanelFile, WritingReplacesTheFileWholeAndKeepsItsPermissions) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("f.txt");
  ASSERT_TRUE(writefile(path, "old and longer"));
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  const ino_t before = inode(path);
  ASSERT_TRUE(platform::writebytes(path, {"new", "", " text"}));
  EXPECT_EQ(readfile(path), "new text");
  // A new file took the old one's place: a reader never sees half a file.
  EXPECT_NE(inode(path), before);
  EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                          QFile::WriteUser | QFile::ReadGroup);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"f.txt"});
  // A folder in the file's place, a missing folder, a plain file as the folder.
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  for (const QString& bad :
       {dir.filePath("folder"), dir.filePath("missing/f.txt"), dir.filePath("f.txt/g.txt")})
    EXPECT_FALSE(platform::writebytes(bad, {"x"})) << bad.toStdString();
  EXPECT_EQ(readfile(path), "new text");
}

// Run as an unprivileged user by the test below: writes the file that the environment names.
TEST(PanelFileChild, DISABLED_WriteInPlace) {
  const QString path = qEnvironmentVariable("LEXITALLY_INPLACE_FILE");
  ASSERT_FALSE(path.isEmpty());
  EXPECT_TRUE(platform::writebytes(path, {"new"}));
}

TEST(PanelFile, AFolderThatRefusesNewFilesIsWrittenInPlace) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.filePath("locked");
  const QString path = folder + "/f.txt";
  ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
  ASSERT_TRUE(writefile(path, "old content"));
  const ino_t before = inode(path);
  const auto readonly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser |
                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
  if (::geteuid() != 0) {
    ASSERT_TRUE(QFile::setPermissions(folder, readonly));
    EXPECT_TRUE(platform::writebytes(path, {"new"}));
    QFile::setPermissions(folder, readonly | QFile::WriteOwner | QFile::WriteUser);
  } else {
    // Root writes into any folder: the write is made by an unprivileged user that owns the
    // file but may not add to its folder.
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) GTEST_SKIP() << "setpriv is needed to test as another user";
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readonly | QFile::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(folder, readonly));
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LEXITALLY_INPLACE_FILE"), path);
    env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                          QCoreApplication::applicationFilePath(),
                          "--gtest_filter=PanelFileChild.DISABLED_WriteInPlace",
                          "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForFinished(30000));
    const QByteArray output = child.readAll();
    if (output.contains("Permission denied") && !output.contains("[ RUN"))
      GTEST_SKIP() << "the test program cannot run as another user here";
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  }
  EXPECT_EQ(readfile(path), "new");
  EXPECT_EQ(inode(path), before); // the same file, overwritten
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"f.txt"});
}

TEST(FileDialog, AllFilesShowsNamesWithoutADot) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(writefile(dir.filePath("README"), "x"));
  ASSERT_TRUE(writefile(dir.filePath("a.txt"), "x"));
  ASSERT_TRUE(writefile(dir.filePath("b.doc"), "x"));
  std::unique_ptr<QFileDialog> dialog(platform::newfiledialog(
      nullptr, QFileDialog::AcceptOpen,
      {QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*.*)")}));
  dialog->setDirectory(dir.path());
  auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->itemText(0), "Text files (*.txt)");
  EXPECT_EQ(combo->itemText(1), "All files (*.*)");
  EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
  EXPECT_TRUE(dialog->defaultSuffix().isEmpty());

  auto shown = [&] {
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    for (int i = 0; list && i < list->model()->rowCount(list->rootIndex()); ++i)
      names << list->model()->index(i, 0, list->rootIndex()).data().toString();
    names.sort();
    return names;
  };
  QStringList names;
  filestest::ModalScript script({[&](QWidget* modal) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == QStringList{"a.txt"}; }, 10000));
    names = shown();
    dialog->selectNameFilter(QStringLiteral("All files (*.*)"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown().size() == 3; }, 10000));
    names += shown();
    static_cast<QDialog*>(modal)->reject();
  }});
  dialog->exec();
  EXPECT_EQ(names, (QStringList{"a.txt", "README", "a.txt", "b.doc"}));
}

} // namespace

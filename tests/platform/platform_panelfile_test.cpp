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

using namespace std::string_literals;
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
// kind (some cut between parts) made CR LF, a NUL and what follows it kept (issue 17),
// progress after every part, and a text beyond the capacity refused.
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
  expected += '\0' + "after the NUL"s;
  std::vector<std::uint64_t> progress;
  const platform::PanelFile file =
      platform::readpanelmodel(path, [&](std::uint64_t read, std::uint64_t size) {
        EXPECT_EQ(size, bytes.size() + 14);
        progress.push_back(read);
      });
  const engine::BlockText& model = file.text;
  std::string text;
  model.copy(0, model.size(), text);
  EXPECT_EQ(text, expected);
  EXPECT_GT(progress.size(), 2u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(model.linecount(),
            static_cast<std::uint64_t>(std::count(expected.begin(), expected.end(), '\n')) + 1);

  ASSERT_TRUE(writefile(path, "a\nb"));
  EXPECT_EQ(platform::readpanelmodel(path).text.size(), 4u);

  // Line ends that grow past the capacity.
  engine::setmemocapacity(8);
  ASSERT_TRUE(writefile(path, "\n\n\n\n\n"));
  EXPECT_THROW(platform::readpanelmodel(path), std::runtime_error);
  engine::setmemocapacity(0);
}

// Each file read in the encoding the rule gives (one pass for UTF-8 and marked files, two for
// Windows-1252) and written back in its format: the same bytes, also through the rewrite in
// place of a file with a second name, which asks the writer for the bytes twice; and a file big
// enough for many parts, with a character cut between them.
TEST(PanelFile, AFileReadAndWrittenInItsFormatKeepsItsBytes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  using engine::FileEncoding;
  using engine::LineEnd;
  std::string big;
  while (big.size() < (3u << 20))
    big += "d\xC3\xA9j\xC3\xA0 vu \xE6\x96\x87\n";
  struct Case {
    const char* what;
    std::string bytes;
    std::string text; // the panel's text
    engine::FileFormat format;
  };
  const std::vector<Case> cases = {
      {"UTF-8", "caf\xC3\xA9\r\n", "caf\xC3\xA9\r\n", {}},
      {"UTF-8 with a mark, LF",
       "\xEF\xBB\xBF"
       "a\nb",
       "a\r\nb",
       {FileEncoding::utf8bom, LineEnd::lf}},
      {"Windows-1252, CR",
       "caf\xE9\rna\xEFve\r",
       "caf\xC3\xA9\r\nna\xC3\xAFve\r\n",
       {FileEncoding::windows1252, LineEnd::cr}},
      {"UTF-16 LE", "\xFF\xFEh\0\xE9\0\r\0\n\0"s, "h\xC3\xA9\r\n", {FileEncoding::utf16le}},
      {"UTF-16 BE, odd length",
       "\xFE\xFF\0h\0\n!"s,
       "h\r\n!",
       {FileEncoding::utf16be, LineEnd::lf, true}},
      {"NUL and a damaged byte in UTF-8",
       "a\0b\xC3\xA9 \xE9\xC3\xA9\n"s,
       "a\0b\xC3\xA9 \xE9\xC3\xA9\r\n"s,
       {FileEncoding::utf8, LineEnd::lf}},
      {"many parts", big, {}, {FileEncoding::utf8, LineEnd::lf}},
  };
  const QString path = dir.filePath("f.txt");
  const QString link = dir.filePath("link.txt");
  for (const Case& c : cases) {
    ASSERT_TRUE(writefile(path, c.bytes));
    platform::PanelFile file = platform::readpanelmodel(path);
    EXPECT_EQ(file.format, c.format) << c.what;
    std::string text;
    file.text.copy(0, file.text.size(), text);
    if (!c.text.empty()) {
      EXPECT_EQ(text, c.text) << c.what;
    }
    const engine::SplitText pieces{text, {}};
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(platform::writepanel(path, pieces, file.format), platform::SaveResult::saved);
    EXPECT_EQ(readfile(path), c.bytes) << c.what;
    QFile::remove(link);
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_TRUE(writefile(path, "old"));
    EXPECT_EQ(platform::writepanel(path, pieces, file.format), platform::SaveResult::saved);
    EXPECT_EQ(readfile(link), c.bytes) << c.what;
  }
  // The encoding given by the user, whatever the rule would say.
  ASSERT_TRUE(writefile(path, "caf\xC3\xA9"));
  const platform::PanelFile latin = platform::readpanelmodel(path, {}, FileEncoding::windows1252);
  EXPECT_EQ(latin.format.encoding, FileEncoding::windows1252);
  EXPECT_EQ(latin.text.size(), 7u); // "caf" and two characters of two bytes each
}

// A character Windows-1252 cannot hold: nothing is written, the old file stays, whichever way
// the file would have been written; UTF-8 holds it.
TEST(PanelFile, ACharacterTheEncodingCannotHoldWritesNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string text = "caf\xC3\xA9 \xE6\x96\x87\r\n";
  const engine::SplitText pieces{text, {}};
  const engine::FileFormat latin{engine::FileEncoding::windows1252, engine::LineEnd::lf};
  const QString path = dir.filePath("f.txt");
  const QString link = dir.filePath("link.txt");
  ASSERT_TRUE(writefile(path, "old"));
  EXPECT_EQ(platform::writepanel(path, pieces, latin), platform::SaveResult::unheld);
  EXPECT_EQ(readfile(path), "old");
  ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
  EXPECT_EQ(platform::writepanel(path, pieces, latin), platform::SaveResult::unheld);
  EXPECT_EQ(readfile(link), "old");
  EXPECT_EQ(platform::writepanel("/dev/null", pieces, latin), platform::SaveResult::unheld);
  EXPECT_TRUE(QDir(dir.path()).entryList({".lexitally-*"}, QDir::Hidden | QDir::Files).isEmpty());
  EXPECT_EQ(platform::writepanel(path, pieces, {engine::FileEncoding::utf8, engine::LineEnd::lf}),
            platform::SaveResult::saved);
  EXPECT_EQ(readfile(link), "caf\xC3\xA9 \xE6\x96\x87\n");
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

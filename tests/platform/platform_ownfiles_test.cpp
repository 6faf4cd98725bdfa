// Where the program's own files go: beside a program in a folder it can write, in the user's
// configuration folder for an installed copy.
#include "platform/application.h"
#include "platform/ownfiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void writefile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class OwnFiles : public ::testing::Test {
protected:
  void TearDown() override {
    platform::setprogramfile(QString());
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).removeRecursively();
  }
  QTemporaryDir dir;
};

TEST_F(OwnFiles, AProgramInAWritableFolderKeepsThemBesideItself) {
  platform::setprogramfile(dir.filePath("lexitally"));
  EXPECT_FALSE(platform::ownfilesredirected());
  EXPECT_EQ(platform::ownfolder(), dir.path());
  EXPECT_EQ(platform::ownfileread("openfiles.his"), dir.filePath("openfiles.his"));
  EXPECT_EQ(platform::ownfilewrite("openfiles.his"), dir.filePath("openfiles.his"));
}

TEST_F(OwnFiles, AnInstalledCopyWritesToTheConfigurationFolderAndReadsWhatLiesBesideIt) {
  // Root can write any folder; a folder that cannot exist (under a plain file) cannot be
  // written by anyone.
  writefile(dir.filePath("bin"), "not a folder");
  const QString installed = dir.filePath("bin/sub");
  platform::setprogramfile(installed + "/lexitally");
  const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  ASSERT_TRUE(config.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
  EXPECT_TRUE(platform::ownfilesredirected());
  EXPECT_EQ(platform::ownfolder(), config);

  // Nothing in the configuration folder yet: the file beside the program is read.
  EXPECT_EQ(platform::ownfileread("lexitally.ini"), installed + "/lexitally.ini");
  const QString written = platform::ownfilewrite("lexitally.ini");
  EXPECT_EQ(written, config + "/lexitally.ini");
  EXPECT_TRUE(QDir(config).exists()); // made for the write
  writefile(written, "[General]\r\n");
  EXPECT_EQ(platform::ownfileread("lexitally.ini"), written);
}

TEST_F(OwnFiles, TheChoiceFollowsTheProgramFile) {
  platform::setprogramfile(dir.filePath("a/lexitally"));
  EXPECT_TRUE(platform::ownfilesredirected()); // no such folder
  ASSERT_TRUE(QDir(dir.path()).mkdir("a"));
  platform::setprogramfile(dir.filePath("b/lexitally"));
  EXPECT_TRUE(platform::ownfilesredirected());
  platform::setprogramfile(dir.filePath("a/lexitally"));
  EXPECT_FALSE(platform::ownfilesredirected());
  EXPECT_EQ(platform::ownfolder(), dir.filePath("a"));
}

} // namespace

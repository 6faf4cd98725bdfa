// The settings file as a whole: loaded at start-up, written over at close through the program's
// own file access and conversions (here a file in memory and marked conversions).
#include "settings/settingsstore.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Marks show that every text passes its conversion, each the right one.
std::string eightbit(std::string_view file) {
  return "8:" + std::string(file);
}
std::string filetext(std::string_view text) {
  return "f:" + std::string(text);
}
std::string path(std::string_view file) {
  return "p:" + std::string(file);
}

// The file in memory; nothing stands for a file that cannot be written.
struct MemoryFile {
  std::string bytes;
  bool writable = true;
  int writes = 0;

  TSettingsStore store() {
    return {[this] { return bytes; },
            [this](const std::string& now) {
              if (!writable) throw std::runtime_error("Unable to write to settings");
              bytes = now;
              ++writes;
            },
            {eightbit, filetext, path}};
  }
};

TEST(SettingsStore, LoadingReadsEveryFieldThroughItsConversionOrItsDefault) {
  const struct {
    std::string file;
    std::string workfolder, word, f12;
    bool typecount;
  } cases[] = {
      {"", "/opt", "", "44&32", false}, // no file (or none that can be read): the defaults
      {"[General]\r\nwork folder=/home\r\n[Count]\r\nword=the\r\ntype count=1\r\n"
       "[Convert]\r\nf12=59\r\n",
       "p:/home", "8:the", "8:59", true},
  };
  for (const auto& c : cases) {
    MemoryFile file{c.file};
    TSettings record;
    record.progfolder = "/opt";
    loadsettingsfile(record, file.store());
    EXPECT_TRUE(record.loaded);
    EXPECT_EQ(record.workfolder, c.workfolder) << c.file;
    EXPECT_EQ(record.deftocount, c.word) << c.file;
    EXPECT_EQ(record.f12, c.f12) << c.file;
    EXPECT_EQ(record.typecount, c.typecount) << c.file;
    EXPECT_EQ(file.writes, 0);
  }
}

TEST(SettingsStore, SavingWritesOverTheFileAsItIsThen) {
  MemoryFile file{"[General]\r\nwrap lines=0\r\n"};
  TSettings record;
  record.progfolder = "/opt";
  loadsettingsfile(record, file.store());
  EXPECT_FALSE(record.wraplines);
  record.deftocount = "word";
  // Another copy of the program wrote the file since: what it added stays.
  file.bytes = "; a comment\r\n[General]\r\nwrap lines=1\r\nown key=kept\r\n";
  savesettingsfile(record, file.store());
  EXPECT_EQ(file.writes, 1);
  EXPECT_EQ(file.bytes, "; a comment\r\n"
                        "[General]\r\n"
                        "wrap lines=0\r\n"
                        "own key=kept\r\n"
                        "work folder=/opt\r\n"
                        "[Count]\r\n"
                        "specific words=0\r\n"
                        "word=f:word\r\n"
                        "match case=0\r\n"
                        "whole words=1\r\n"
                        "type count=0\r\n"
                        "[Convert]\r\n"
                        "f12=f:44&32\r\n"
                        "t12=f:44\r\n"
                        "f13=f:44&32\r\n"
                        "t13=f:32\r\n");
}

TEST(SettingsStore, ARecordNeverLoadedLeavesTheFileAndAFailedWriteIsReported) {
  MemoryFile file{"[General]\r\nwrap lines=0\r\n"};
  TSettings record;
  savesettingsfile(record, file.store());
  EXPECT_EQ(file.writes, 0);
  EXPECT_EQ(file.bytes, "[General]\r\nwrap lines=0\r\n");

  loadsettingsfile(record, file.store());
  file.writable = false;
  EXPECT_THROW(savesettingsfile(record, file.store()), std::runtime_error);
  EXPECT_EQ(file.bytes, "[General]\r\nwrap lines=0\r\n");
}

} // namespace

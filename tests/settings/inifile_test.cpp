// The settings file's format: how lines are read, how a key is written into a file that holds
// other lines, the record's eleven keys, booleans and the file's name.
#include "settings/inifile.h"
#include "settings/settings.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

using settingsfile::TIniFile;

namespace {

// Hands back its text unchanged as a std::string, so the record holds exactly the bytes the file
// holds and each expected value below can be read straight off the file.
std::string same(std::string_view text) {
  return std::string(text);
}
// The record's texts as the file holds them; the program's own conversions are tested
// through the window.
constexpr TSettingsText kSame{same, same, same};

// The file of a first run for a program in D:\Tools, line by line.
constexpr std::string_view kExample = "[General]\r\n"
                                      "work folder=D:\\Tools\r\n"
                                      "wrap lines=1\r\n"
                                      "[Count]\r\n"
                                      "specific words=0\r\n"
                                      "word=\r\n"
                                      "match case=0\r\n"
                                      "whole words=1\r\n"
                                      "type count=0\r\n"
                                      "[Convert]\r\n"
                                      "f12=44&32\r\n"
                                      "t12=44\r\n"
                                      "f13=44&32\r\n"
                                      "t13=32\r\n";

TEST(IniFile, HowLinesAreRead) {
  // A lone "\r" ends the hash line, and text after a section's "]" is ignored; "[count" opens a
  // section although its "]" is missing. Of two sections with one name, a key found only in the
  // later one is still read, but the first "work folder" wins over the second.
  const TIniFile file("; a comment=1\r\n"
                      "orphan=before any section\r\n"
                      "[ general ] trailing text\n"
                      "  Work Folder =  /home/me/texts \t\n"
                      "# hash=comment\r"
                      "empty=\r\n"
                      "quoted=\"  kept  \"\r\n"
                      "no equals sign\r\n"
                      "=no name\r\n"
                      "eq=a=b\r\n"
                      "[count\r\n"
                      "word=first\r\n"
                      "[GENERAL]\r\n"
                      "wrap lines=0\r\n"
                      "work folder=second, not read\r\n");
  const struct {
    std::string_view section, key;
    // std::nullopt stands for a key that is not there, which differs from a key present with an
    // empty value.
    std::optional<std::string> value;
  } cases[] = {
      {"General", "work folder", "/home/me/texts"}, // blanks around name and value dropped
      {"GENERAL", "WORK FOLDER", "/home/me/texts"}, // A-Z match without regard to case
      {"General", "empty", ""},                     // present and empty is not missing
      {"General", "quoted", "\"  kept  \""},        // quotes are part of the value
      {"General", "eq", "a=b"},                     // the first "=" separates
      {"General", "wrap lines", "0"},               // a later section of the same name
      {"General", "hash", std::nullopt},            // comment lines
      {"", "orphan", std::nullopt},                 // before any section
      {"General", "no equals sign", std::nullopt},
      {"count", "word", "first"}, // a section line without "]"
      {"Count", "Word", "first"},
      {"Convert", "f12", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(file.value(c.section, c.key), c.value) << c.section << "/" << c.key;
  // readstring gives its default only when the key is missing; the next line shows that a present
  // empty value is returned as "" instead.
  EXPECT_EQ(file.readstring("Convert", "f12", "44&32"), "44&32");
  EXPECT_EQ(file.readstring("General", "empty", "default"), "");
}

TEST(IniFile, WritingAKeyKeepsEveryOtherLine) {
  const std::string before = "\xEF\xBB\xBF; my settings\r\n"
                             "[Count]\r\n"
                             "  Word = old \r\n"
                             "; keep me\r\n"
                             "\r\n"
                             "[Other]\r\n"
                             "x = 1\r\n"
                             "[count]\r\n"
                             "match case=1\r\n";
  TIniFile file(before);
  // A byte order mark, comments, blanks around "=" and blank lines all survive a read and write
  // unchanged.
  EXPECT_EQ(file.bytes(), before); // read and written unchanged
  // The old line is rewritten in the file's own spelling of the name ("Word"), without the blanks
  // it had.
  ASSERT_TRUE(file.write("Count", "word", "new"));
  ASSERT_TRUE(file.write("Count", "match case", "0"));    // in the later [count]
  // Present in neither [Count], the key goes into the first one, after its last non-blank line and
  // before the blank line that ends it.
  ASSERT_TRUE(file.write("Count", "type count", "1"));    // added to the first [Count]
  ASSERT_TRUE(file.write("Convert", "f12", "44&32"));     // a new section at the end
  // Each of CR and LF becomes one space, so the value stays on one line: "line\r\nbreak" is stored
  // as "line  break".
  ASSERT_TRUE(file.write("Other", "y", "line\r\nbreak")); // one line, after the last key
  EXPECT_EQ(file.bytes(), "\xEF\xBB\xBF; my settings\r\n"
                          "[Count]\r\n"
                          "Word=new\r\n"
                          "; keep me\r\n"
                          "type count=1\r\n"
                          "\r\n"
                          "[Other]\r\n"
                          "x = 1\r\n"
                          "y=line  break\r\n"
                          "[count]\r\n"
                          "match case=0\r\n"
                          "[Convert]\r\n"
                          "f12=44&32\r\n");
  EXPECT_EQ(file.value("Count", "word"), "new");
  EXPECT_EQ(file.value("Other", "y"), "line  break");
}

TEST(IniFile, LineEndsOfAnyKindAreReadAndWrittenAsCrLf) {
  // "\n", "\r" and "\r\n" each end one line, and the final "\n" leaves an empty line, which is
  // written back as its own CR LF.
  TIniFile file("[A]\nk=1\rl=2\r\n\n");
  EXPECT_EQ(file.value("A", "l"), "2");
  EXPECT_EQ(file.bytes(), "[A]\r\nk=1\r\nl=2\r\n\r\n");
  EXPECT_EQ(TIniFile("").bytes(), "");
}

TEST(IniFile, NamesThatCouldNotBeReadBackAreRefused) {
  TIniFile file;
  // Each key here would read back differently or not at all: empty, trimmed, split at "=", taken
  // as a comment or a section line, or broken over two lines.
  for (std::string_view key : {"", " padded", "a=b", ";x", "#x", "[x", "two\nlines"})
    EXPECT_FALSE(file.write("S", key, "v")) << key;
  for (std::string_view section : {"", "a]b", "x\r"})
    EXPECT_FALSE(file.write(section, "k", "v")) << section;
  // Refused writes leave the file as it was, so it is still empty.
  EXPECT_EQ(file.bytes(), "");
  // Inside a name, these characters are plain; a value may hold "=".
  EXPECT_TRUE(file.write("[odd;#", "k;#[", "=v"));
  EXPECT_EQ(TIniFile(file.bytes()).value("[odd;#", "k;#["), "=v");
}

TEST(IniFile, ValuesReadBackToAtMost2047Characters) {
  const std::string ascii(3000, 'a');
  std::string utf8; // "é" is two bytes: 2047 characters are 4094 bytes
  for (int i = 0; i < 3000; ++i)
    utf8 += "\xC3\xA9";
  const std::string latin(3000, '\xE9'); // not UTF-8: one character per byte
  // A UTF-8 value is cut after 2047 characters and other bytes after 2047 bytes; in the last case
  // "x" plus 2046 "b" fill the limit, so the three-byte euro sign that would be character 2048 is
  // dropped whole.
  const struct {
    std::string value;
    std::string expected;
  } cases[] = {
      {ascii, ascii.substr(0, 2047)},
      {utf8, utf8.substr(0, 4094)},
      {latin, latin.substr(0, 2047)},
      {std::string(2047, 'b'), std::string(2047, 'b')},
      {"x" + std::string(2046, 'b') + "\xE2\x82\xAC", "x" + std::string(2046, 'b')},
  };
  for (const auto& c : cases) {
    TIniFile file;
    ASSERT_TRUE(file.write("Count", "word", c.value));
    EXPECT_EQ(TIniFile(file.bytes()).value("Count", "word"), c.expected);
    // readback predicts, without any file, what a written value reads back as.
    EXPECT_EQ(TIniFile::readback(c.value), c.expected);
  }
}

TEST(IniFile, WhatIsWrittenReadsBack) {
  const std::string_view values[] = {"",
                                     "plain",
                                     "  blanks at both ends\t",
                                     "\"quoted\"",
                                     "a=b;c#d[e]",
                                     "cr\rlf\nboth\r\n",
                                     std::string_view("\0x", 2),
                                     "[General]",
                                     "\xFF\xFE not UTF-8"};
  // Besides the example, the files cover an empty file, a last key line with no "=" and no line
  // end, bare line ends, and a broken "[Count" before a real [Count] that holds the same key.
  const std::string_view files[] = {"", std::string_view(kExample), "[Count]\r\nword", "\r\r\n\n",
                                    "[Count\r\nword=a\r\n[Count]\r\nWORD=b"};
  for (std::string_view bytes : files) {
    for (std::string_view value : values) {
      // A fresh file for each pair, so no write carries over into the next case.
      TIniFile file(bytes);
      ASSERT_TRUE(file.write("Count", "Word", value));
      const TIniFile again(file.bytes());
      // The value may change on the way (trimmed, line breaks made spaces), so the check is
      // against readback rather than the value; the line changed must be the one a read finds
      // first.
      EXPECT_EQ(again.value("count", "word"), TIniFile::readback(value));
      // Reading what was written and writing it again gives the same bytes.
      EXPECT_EQ(again.bytes(), file.bytes());
    }
  }
}

TEST(SettingsFile, AFirstRunWritesTheExampleFile) {
  TSettings record;
  record.progfolder = "D:\\Tools";
  // An empty file gives every default, and the work folder defaults to the program folder.
  readsettings(record, TIniFile(), kSame);
  TIniFile file;
  writesettings(record, file, kSame);
  EXPECT_EQ(file.bytes(), kExample);
  // Reading it gives the same record.
  TSettings again;
  readsettings(again, TIniFile(kExample), kSame);
  writesettings(again, file, kSame);
  EXPECT_EQ(file.bytes(), kExample);
}

TEST(SettingsFile, MissingKeysTakeTheirDefaultsPresentOnesTheirValues) {
  TSettings record;
  record.progfolder = "/opt/lexitally";
  // "Word" matches "word" whatever its case; "work folder=" is present and empty, so it is not
  // replaced by the program folder.
  readsettings(record, TIniFile("[Count]\r\nWord=the\r\n[General]\r\nwork folder=\r\n"), kSame);
  EXPECT_EQ(record.workfolder, ""); // present and empty
  EXPECT_TRUE(record.wraplines);
  EXPECT_FALSE(record.specificwords);
  EXPECT_EQ(record.deftocount, "the");
  EXPECT_FALSE(record.matchcase);
  EXPECT_TRUE(record.wholewords);
  EXPECT_FALSE(record.typecount);
  EXPECT_EQ(record.f12, "44&32");
  EXPECT_EQ(record.t12, "44");
  EXPECT_EQ(record.f13, "44&32");
  EXPECT_EQ(record.t13, "32");

  // Every field is read again, so fields missing from this empty file go back to their defaults
  // rather than keeping the values of the read above.
  readsettings(record, TIniFile(), kSame);
  EXPECT_EQ(record.workfolder, "/opt/lexitally");
  EXPECT_EQ(record.deftocount, "");
}

TEST(SettingsFile, BooleansConvertLikeNumbersOrTakeTheirDefault) {
  const struct {
    std::string_view value;
    bool fromfalse, fromtrue; // read with the default false, with the default true
  } cases[] = {
      {"1", true, true},           {"0", false, false},         {"2", true, true},
      {"-1", true, true},          {"$1", true, true},          {"0x0", false, false},
      {"0X10", true, true},        {"x0", false, false},        {"true", false, true},
      {"", false, true},           {"1a", false, true},         {"0x", false, true},
      {"2147483648", false, true}, {"$100000000", false, true},
  };
  for (const auto& c : cases) {
    const TIniFile file("[Count]\r\nmatch case=" + std::string(c.value) + "\r\n");
    EXPECT_EQ(readbool(file, "Count", "match case", false), c.fromfalse) << c.value;
    EXPECT_EQ(readbool(file, "Count", "match case", true), c.fromtrue) << c.value;
  }
  // A missing key gives the default too.
  EXPECT_TRUE(readbool(TIniFile(), "Count", "match case", true));
}

TEST(SettingsFile, TheFileIsNamedAfterTheProgramFile) {
  const struct {
    std::string_view program, ini;
  } cases[] = {
      {"lexitally", "lexitally.ini"},
      {"lexitally.exe", "lexitally.ini"},
      {"lexitally.tar.gz", "lexitally.tar.ini"},
      {"/opt/tools.d/lexitally", "lexitally.ini"}, // a dot in a folder is no extension
      {"/opt/tools.d/lexitally.bin", "lexitally.ini"},
      {"lexitally.", "lexitally.ini"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(settingsfilename(c.program), c.ini) << c.program;
}

} // namespace

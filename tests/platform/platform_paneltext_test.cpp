// The crossing between Qt's strings and the program's texts that window and dialog code uses:
// what a typed text becomes, what a text to find becomes, what is shown.
#include "platform/paneltext.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Issue 17: the panels hold UTF-8. Every character Qt holds goes in as its UTF-8 form (they
// used to be Windows-1252, with '?' for the rest), and a text to find is never refused.
TEST(PanelText, TextsFromQtAndBack) {
  const struct {
    QString typed;
    std::string text, lines; // fromqt, fromqtlines (= searchtext)
  } cases[] = {
      {"word", "word", "word"},
      {QString::fromUtf8("é€"), "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
      {QString::fromUtf8("a\u4E00b"),
       "a\xE4\xB8\x80"
       "b",
       "a\xE4\xB8\x80"
       "b"},
      {QString::fromUtf8("\U0001F600\u00A0"), "\xF0\x9F\x98\x80\xC2\xA0",
       "\xF0\x9F\x98\x80\xC2\xA0"},
      {"a?b", "a?b", "a?b"},
      // Line breaks of every kind: as they are, or CR LF.
      {QString::fromUtf8("a\nb\r\nc\u2029d"),
       "a\nb\r\nc\xE2\x80\xA9"
       "d",
       "a\r\nb\r\nc\r\nd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::fromqt(c.typed), c.text) << c.typed.toStdString();
    EXPECT_EQ(platform::fromqtlines(c.typed), c.lines) << c.typed.toStdString();
    EXPECT_EQ(platform::searchtext(c.typed), c.lines) << c.typed.toStdString();
    EXPECT_EQ(platform::toqt(c.text), c.typed) << c.typed.toStdString();
  }
}

// Bytes that are no well-formed sequence show as their Windows-1252 characters, one each,
// and a lone surrogate keeps its three bytes, which read back the same way.
TEST(PanelText, OddBytesShowAsWindows1252) {
  EXPECT_EQ(platform::toqt("caf\xE9 \x80\xC3"), QString::fromUtf8("café €Ã"));
  EXPECT_EQ(platform::toqt("\xE4\xB8"), QString::fromUtf8("ä¸"));
  EXPECT_EQ(platform::toqtlines("a\r\nb\rc\x81"), QString::fromUtf8("a\nb\rc\u0081"));
  const QString lone(QChar(0xD800));
  EXPECT_EQ(platform::fromqt(lone), "\xED\xA0\x80");
  EXPECT_EQ(platform::toqt("\xED\xA0\x80"), QString::fromUtf8("í\u00A0\u20AC"));
}

// Pairs hold Windows-1252 characters: a box's text with any other is refused, naming it.
TEST(PanelText, PairsHoldWindows1252Characters) {
  EXPECT_EQ(platform::pairfromqt(QString::fromUtf8("é€")), std::string("\xE9\x80"));
  EXPECT_EQ(platform::pairfromqt(QStringLiteral("\r\n")), std::string("\r\n"));
  EXPECT_EQ(platform::pairfromqt(QStringLiteral("?")), std::string("?"));
  QString refused;
  EXPECT_EQ(platform::pairfromqt(QString::fromUtf8("a日"), &refused), std::nullopt);
  EXPECT_EQ(refused, QString::fromUtf8("日"));
  EXPECT_EQ(platform::pairfromqt(QString::fromUtf8("\U0001F600"), &refused), std::nullopt);
  EXPECT_EQ(refused, QString::fromUtf8("\U0001F600"));
  EXPECT_EQ(platform::pairtoqt("\xE9\x80"), QString::fromUtf8("é€"));
  EXPECT_EQ(platform::pairtext("\xE9\x80"), "\xC3\xA9\xE2\x82\xAC");
}

} // namespace

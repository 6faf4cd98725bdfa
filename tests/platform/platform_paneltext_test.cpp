// The crossing between Qt's strings and the program's texts that window and dialog code uses:
// what a typed text becomes, what a text to find becomes, what is shown.
#include "platform/paneltext.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(PanelText, TextsFromQtAndBack) {
  const struct {
    QString typed;
    std::string text, lines; // fromqt, fromqtlines
    std::optional<std::string> found;
  } cases[] = {
      {"word", "word", "word", "word"},
      {QString::fromUtf8("é€"), "\xE9\x80", "\xE9\x80", "\xE9\x80"},
      // A character the panels lack: '?' in a text, no text to find at all.
      {QString::fromUtf8("a\u4E00b"), "a?b", "a?b", std::nullopt},
      {"a?b", "a?b", "a?b", "a?b"},
      // Line breaks of every kind: as they are, or CR LF.
      {QString::fromUtf8("a\nb\r\nc\u2029d"), "a\nb\r\nc?d", "a\r\nb\r\nc\r\nd",
       "a\r\nb\r\nc\r\nd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::fromqt(c.typed), c.text) << c.typed.toStdString();
    EXPECT_EQ(platform::fromqtlines(c.typed), c.lines) << c.typed.toStdString();
    EXPECT_EQ(platform::searchtext(c.typed), c.found) << c.typed.toStdString();
    EXPECT_EQ(platform::fromqt(platform::toqt(c.text)), c.text) << c.typed.toStdString();
  }
}

} // namespace

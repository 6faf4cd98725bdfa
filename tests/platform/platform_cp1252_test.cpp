#include "platform/cp1252.h"
#include "platform_util.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

using platformtest::qs;

namespace {

std::string allbytes() {
  std::string s(256, '\0');
  for (int i = 0; i < 256; ++i)
    s[i] = static_cast<char>(i);
  return s;
}

TEST(Cp1252, EveryByteMapsToOneCharacterAndBack) {
  const std::string bytes = allbytes();
  const QString chars = fromcp1252(bytes);
  ASSERT_EQ(chars.size(), 256);
  EXPECT_EQ(tocp1252(chars), bytes);
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(static_cast<unsigned char>(tocp1252(chars[i].unicode())), i) << i;
  // Where Windows-1252 differs from Latin-1, and its five unassigned bytes.
  EXPECT_EQ(fromcp1252(0x80), QChar(0x20AC));
  EXPECT_EQ(fromcp1252(0x9F), QChar(0x0178));
  for (unsigned char unassigned : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
    EXPECT_EQ(fromcp1252(unassigned), QChar(unassigned));
  EXPECT_EQ(fromcp1252(0xA0), QChar(0x00A0));
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  // C1 controls other than the five, letters of other scripts, and a character beyond the
  // 16-bit range (a surrogate pair: one character, one '?').
  EXPECT_EQ(tocp1252(u"a\u0080b\u0142c\U0001F600d\u20ACe"), "a?b?c?d\x80"
                                                            "e");
  EXPECT_EQ(tocp1252(QStringView(u"\xD800x")), "?x"); // a lone surrogate
  EXPECT_EQ(sanitize(u"\u017Cx\U0001F600\u20AC"), qs(u"?x?\u20AC"));
  // Line breaks stay line breaks; a line separator becomes a plain break.
  EXPECT_EQ(sanitize(u"a\r\nb\u2029c\u2028d"), qs(u"a\r\nb\u2029c\nd"));
}

TEST(Cp1252, LineBreaksToCrLfAndBack) {
  struct Case {
    const char16_t* document;
    const char* panel;
  };
  const Case cases[] = {
      {u"a\nb", "a\r\nb"},           {u"a\rb", "a\r\nb"},
      {u"a\r\nb", "a\r\nb"},         {u"a\u2028b", "a\r\nb"},
      {u"a\u2029b", "a\r\nb"},       {u"\r\r\n\n", "\r\n\r\n\r\n"},
      {u"\u2029\u2029", "\r\n\r\n"}, {u"\u00A0\u20AC\u0142", "\xA0\x80?"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(paneltext(c.document), c.panel) << c.panel;

  std::string appended = "x";
  appendpaneltext(u"\u2029y", appended);
  EXPECT_EQ(appended, "x\r\ny");

  EXPECT_EQ(editortext("a\r\nb\rc\nd"), qs(u"a\nb\nc\nd"));
  EXPECT_EQ(editortext("\r\r\n\n\r"), qs(u"\n\n\n\n"));
  EXPECT_EQ(editortext("\x80\xA0"), qs(u"\u20AC\u00A0"));
  EXPECT_EQ(crlftext("a\rb\nc\r\nd\n\r"), "a\r\nb\r\nc\r\nd\r\n\r\n");
}

} // namespace

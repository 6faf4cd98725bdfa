// The Convert command as the user meets it: panel 1 into panels 2 and 3 with the two pairs of
// the settings, by the button and by F3, and the status line around it.
#include "app/MyStatusBar.h"
#include "platform/memo.h"
#include "window_util.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <string>

using windowtest::WindowTest;

namespace {

struct Pairs {
  std::string f12, t12, f13, t13;
};

class ConvertTest : public WindowTest {
protected:
  void setpairs(const Pairs& p) {
    settings.f12 = p.f12;
    settings.t12 = p.t12;
    settings.f13 = p.f13;
    settings.t13 = p.t13;
    w->updateftlabels(); // as Save in the Convert options applies them
  }
};

const Pairs kDefaults{"44&32", "44", "44&32", "32"};

TEST_F(ConvertTest, AnEmptyPanel1LeavesPanels2And3) {
  w->Memo2->setText("two");
  w->Memo3->setText("three");
  click(w->ConvertallB);
  EXPECT_EQ(w->stb1->status(), "Nothing to convert");
  EXPECT_EQ(w->Memo2->text(), "two");
  EXPECT_EQ(w->Memo3->text(), "three");
}

TEST_F(ConvertTest, Panel1GoesIntoPanel2And3WithTheirPairs) {
  const struct {
    Pairs pairs;
    std::string panel1, panel2, panel3;
  } cases[] = {
      {kDefaults, "a, b", "a,b", "a b"},
      {kDefaults, ", , ,", ",,,", "  ,"},
      {kDefaults, ",", ",", ","}, // shorter than From
      {kDefaults, "no match", "no match", "no match"},
      // Line breaks on either side; a lone CR in a panel becomes a line break.
      {{"13&10", "32", "44", "13&10"}, "a,b\r\nc", "a,b c", "a\r\nb\r\nc"},
      {{"32", "13", "", "44"}, "a b", "a\r\nb", "a b"}, // an empty From changes nothing
      // Case-sensitive: only "A" is replaced. Codes beyond ASCII are Windows-1252 characters,
      // replaced as their UTF-8 forms in the panel's UTF-8: 233 is "\u00E9", 128 "\u20AC".
      {{"65", "66", "233", "128"}, "aA\xC3\xA9", "aB\xC3\xA9", "aA\xE2\x82\xAC"},
      {{"233", "101", "", ""},
       "caf\xC3\xA9 \xE6\x97\xA5",
       "cafe \xE6\x97\xA5",
       "caf\xC3\xA9 \xE6\x97\xA5"},
      // An odd byte of value 233 in the text is no "\u00E9": it stays as it is.
      {{"233", "101", "", ""}, "caf\xE9", "caf\xE9", "caf\xE9"},
      {{"44&32", "", "44&32", "13&10"}, "x, y, z", "xyz", "x\r\ny\r\nz"},
  };
  for (const auto& c : cases) {
    setpairs(c.pairs);
    w->Memo1->setText(c.panel1);
    click(w->ConvertallB);
    EXPECT_EQ(w->Memo1->text(), c.panel1);
    EXPECT_EQ(w->Memo2->text(), c.panel2) << c.panel1;
    EXPECT_EQ(w->Memo3->text(), c.panel3) << c.panel1;
    EXPECT_EQ(w->stb1->status(), "End converting");
  }
}

TEST_F(ConvertTest, F3IsTheSameCommandAndRunningItAgainGivesTheSamePanels) {
  w->Memo1->setText("one, two, three");
  // The status line says "Converting..." while the panels are written.
  QString during;
  QObject::connect(w->Memo2, &platform::TMemo::changed, [&] { during = w->stb1->status(); });
  w->Memo1->setFocus();
  press(Qt::Key_F3);
  EXPECT_EQ(during, "Converting...");
  EXPECT_EQ(w->Memo2->text(), "one,two,three");
  EXPECT_EQ(w->Memo3->text(), "one two three");
  EXPECT_EQ(w->stb1->status(), "End converting");
  for (int i = 0; i < 2; ++i) {
    press(Qt::Key_F3);
    click(w->ConvertallB);
  }
  EXPECT_EQ(w->Memo1->text(), "one, two, three");
  EXPECT_EQ(w->Memo2->text(), "one,two,three");
  EXPECT_EQ(w->Memo3->text(), "one two three");
}

// Convert empties panel 2 before it fills it again: what the user did there (scrolled, moved the
// caret, selected) starts over, even when panel 1 has not changed since the last Convert.
TEST_F(ConvertTest, ConvertingAgainPutsPanel2BackAtItsStart) {
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += "line, number " + std::to_string(i) + "\r\n";
  text += "last, line";
  const std::string converted = [&] {
    std::string out = text;
    for (std::size_t at = 0; (at = out.find(", ", at)) != std::string::npos;)
      out.erase(at + 1, 1);
    return out;
  }();
  w->Memo1->setText(text);
  w->Memo1->setFocus();
  press(Qt::Key_F3);
  ASSERT_EQ(w->Memo2->text(), converted);
  const auto scrolled = [&] {
    int moved = 0;
    for (const QScrollBar* bar : w->Memo2->findChildren<QScrollBar*>())
      moved += bar->value() != 0;
    return moved;
  };
  for (const bool typed : {false, true}) {
    w->Memo2->setFocus();
    press(Qt::Key_End, Qt::ControlModifier);
    press(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    if (typed) type("x"); // the selected word becomes x: panel 2 no longer holds the conversion
    ASSERT_GT(scrolled(), 0);
    ASSERT_EQ(w->Memo2->sellength(), typed ? 0 : 4);
    press(Qt::Key_F3);
    EXPECT_EQ(w->Memo2->text(), converted);
    EXPECT_EQ(w->Memo2->selstart(), 0) << typed;
    EXPECT_EQ(w->Memo2->sellength(), 0) << typed;
    EXPECT_TRUE(QTest::qWaitFor([&] { return scrolled() == 0; }, 2000)) << typed;
  }
  // The Convert is one undo step: it gives back what was typed.
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w->Memo2->text(), converted.substr(0, converted.size() - 4) + "x");
  EXPECT_EQ(w->Memo1->text(), text);
}

TEST_F(ConvertTest, ALargeTextIsConvertedWhole) {
  std::string text;
  // Many times the pieces in which a panel takes its text.
  constexpr int kLines = 30000;
  for (int i = 0; i < kLines; ++i)
    text += "word, word\r\n";
  w->Memo1->setText(text);
  click(w->ConvertallB);
  const std::string& two = w->Memo2->text();
  const std::string& three = w->Memo3->text();
  EXPECT_EQ(two.size(), text.size() - kLines);
  EXPECT_EQ(three.size(), text.size() - kLines);
  EXPECT_EQ(two.substr(two.size() - 22), "word,word\r\nword,word\r\n");
  EXPECT_EQ(three.substr(0, 22), "word word\r\nword word\r\n");
}

} // namespace

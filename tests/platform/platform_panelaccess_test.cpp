// The accessibility of a panel as a screen reader or an automation tool meets it: through
// QAccessible's interfaces of a small panel that holds a BlockText.
#include "engine/blocktext.h"
#include "platform/memo.h"
#include "platform/memoprobe.h"
#include "platform/panelaccess.h"
#include "platform/panelaccesssource.h"
#include "platform/panelview.h"
#include "platform_util.h"

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <span>

#include <string>
#include <vector>

namespace {

using platformtest::qs;

engine::BlockText built(std::string_view bytes) {
  engine::BlockText::Builder builder;
  builder.append(bytes);
  return builder.finish();
}

// A panel as the layer sees it: its text, caret and selection, a grid of 8 x 16 pixel cells
// for the geometry (80 columns), and a count of the bytes the layer reads.
class FakePanel : public QWidget, public platform::PanelAccessSource {
public:
  explicit FakePanel(std::string_view bytes,
                     engine::Encoding encoding = engine::Encoding::windows1252)
      : FakePanel(built(bytes), encoding) {}
  FakePanel(engine::BlockText model, engine::Encoding encoding)
      : text(std::move(model)), encoding(encoding) {
    resize(640, 480);
  }

  QWidget* accesswidget() override { return this; }
  const engine::BlockText& accesstext() const override { return text; }
  bool accessreadonly() const override { return readonly; }
  engine::Encoding accessencoding() const override { return encoding; }
  void accessread(std::uint64_t pos, std::uint64_t len, std::string& out) const override {
    bytesread += len;
    text.copy(pos, len, out);
  }
  std::uint64_t accesscaret() const override { return caret; }
  std::uint64_t accessanchor() const override { return anchor; }
  void accessselect(std::uint64_t a, std::uint64_t c) override {
    anchor = a;
    caret = c;
  }
  void accessreplace(std::uint64_t pos, std::uint64_t len, std::string_view bytes) override {
    text.replace(pos, len, bytes);
    text.endchange();
    anchor = caret = pos + bytes.size();
  }
  QRect accessrect(std::uint64_t pos) const override {
    const std::uint64_t line = text.lineof(pos);
    if (line >= 30) return QRect();
    const auto column = static_cast<int>(pos - text.linestart(line));
    return QRect(column * 8, static_cast<int>(line) * 16, 8, 16);
  }
  std::uint64_t accessoffsetat(QPoint point) const override {
    const auto line = static_cast<std::uint64_t>(point.y() / 16);
    return std::min(text.linestart(line) + static_cast<std::uint64_t>(point.x() / 8), text.size());
  }
  void accessshow(std::uint64_t pos, std::uint64_t len) override { shown = {pos, len}; }

  std::string bytes() const {
    std::string out;
    text.copy(0, text.size(), out);
    return out;
  }

  engine::BlockText text;
  engine::Encoding encoding;
  bool readonly = false;
  std::uint64_t caret = 0, anchor = 0;
  std::pair<std::uint64_t, std::uint64_t> shown;
  mutable std::uint64_t bytesread = 0;
};

QAccessibleInterface* accessible(FakePanel& panel) {
  platform::installpanelaccess();
  return QAccessible::queryAccessibleInterface(&panel);
}
QAccessibleTextInterface* textof(FakePanel& panel) {
  QAccessibleInterface* a = accessible(panel);
  return a ? a->textInterface() : nullptr;
}

TEST(PanelAccess, APanelIsAnEditableMultiLineText) {
  FakePanel panel("text");
  panel.setFocusPolicy(Qt::StrongFocus);
  QAccessibleInterface* a = accessible(panel);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::EditableText);
  EXPECT_NE(a->textInterface(), nullptr);
  EXPECT_NE(a->editableTextInterface(), nullptr);
  QAccessible::State s = a->state();
  EXPECT_TRUE(s.editable);
  EXPECT_FALSE(s.readOnly);
  EXPECT_TRUE(s.multiLine);
  EXPECT_TRUE(s.selectableText);
  EXPECT_TRUE(s.focusable);
  panel.readonly = true; // the About notice
  s = a->state();
  EXPECT_FALSE(s.editable);
  EXPECT_TRUE(s.readOnly);
}

// The two character sets: Windows-1252 one unit a byte; UTF-8 one a character, two for one
// beyond the 16-bit range, and an odd byte as its Windows-1252 character.
TEST(PanelAccess, CountsAndRangesAreInCharactersAsShown) {
  struct Case {
    const char* bytes;
    engine::Encoding encoding;
    const char16_t* whole;
    int start, end;
    const char16_t* part;
  };
  const auto cp = engine::Encoding::windows1252;
  const auto u8 = engine::Encoding::utf8;
  const Case cases[] = {
      {"caf\xE9\r\n\x80 5", cp, u"caf\u00E9\r\n\u20AC 5", 3, 7, u"\u00E9\r\n\u20AC"},
      {"caf\xC3\xA9\r\n\xE2\x82\xAC 5", u8, u"caf\u00E9\r\n\u20AC 5", 3, 7, u"\u00E9\r\n\u20AC"},
      {"a\xF0\x9F\x98\x80"
       "b",
       u8, u"a\U0001F600b", 1, 3, u"\U0001F600"},
      // A range that splits a surrogate pair gives just its half, as QString would.
      {"a\xF0\x9F\x98\x80"
       "b",
       u8, u"a\U0001F600b", 2, 4,
       u"\xDE00"
       u"b"},
      {"a\xF0\x9F\x98\x80"
       "b",
       u8, u"a\U0001F600b", 0, 2, u"a\xD83D"},
      {"x\x80y\xE2\x82", u8, u"x\u20ACy\u00E2\u201A", 1, 5, u"\u20ACy\u00E2\u201A"},
      {"", u8, u"", 0, 0, u""},
  };
  for (const Case& c : cases) {
    FakePanel panel(c.bytes, c.encoding);
    QAccessibleTextInterface* t = textof(panel);
    ASSERT_NE(t, nullptr);
    const QString whole = qs(c.whole);
    EXPECT_EQ(t->characterCount(), whole.size()) << c.bytes;
    EXPECT_EQ(t->text(0, t->characterCount()), whole) << c.bytes;
    EXPECT_EQ(t->text(0, -1), whole) << c.bytes; // -1: to the end
    EXPECT_EQ(t->text(c.start, c.end), qs(c.part)) << c.bytes;
    EXPECT_EQ(t->text(c.end, c.start), QString()) << c.bytes;
  }
}

// What a screen reader reads by character, word and line, and before and after: at line ends,
// on the CR and the LF of a line break, at the end of a text that ends in a break.
TEST(PanelAccess, TextAtBeforeAndAfterAnOffset) {
  FakePanel panel("one two\r\n\r\nthree, four\r\n");
  QAccessibleTextInterface* t = textof(panel);
  ASSERT_NE(t, nullptr);
  using Q = QAccessible;
  struct Case {
    int which; // -1 before, 0 at, 1 after
    int offset;
    Q::TextBoundaryType type;
    const char16_t* text;
    int start, end;
  };
  const Case cases[] = {
      {0, 0, Q::LineBoundary, u"one two\r\n", 0, 9},
      {0, 7, Q::LineBoundary, u"one two\r\n", 0, 9}, // on the CR
      {0, 8, Q::LineBoundary, u"one two\r\n", 0, 9}, // on the LF
      {0, 9, Q::LineBoundary, u"\r\n", 9, 11},       // an empty line
      {0, 24, Q::LineBoundary, u"", 24, 24},         // after the last break
      {0, -1, Q::LineBoundary, u"", 24, 24},         // -1: the end
      {1, 3, Q::LineBoundary, u"\r\n", 9, 11},
      {1, 12, Q::LineBoundary, u"", 24, 24},
      {1, 24, Q::LineBoundary, u"", -1, -1},
      {-1, 12, Q::LineBoundary, u"\r\n", 9, 11},
      {-1, 10, Q::LineBoundary, u"one two\r\n", 0, 9},
      {-1, 5, Q::LineBoundary, u"", -1, -1},
      {0, 12, Q::ParagraphBoundary, u"three, four\r\n", 11, 24},
      {0, 12, Q::SentenceBoundary, u"three, four\r\n", 11, 24},
      {0, 1, Q::WordBoundary, u"one", 0, 3},
      {0, 3, Q::WordBoundary, u" ", 3, 4},
      {0, 17, Q::WordBoundary, u", ", 16, 18},
      {1, 1, Q::WordBoundary, u" ", 3, 4},
      {-1, 5, Q::WordBoundary, u" ", 3, 4},
      {0, 4, Q::CharBoundary, u"t", 4, 5},
      {0, 8, Q::CharBoundary, u"\r\n", 7, 9}, // CR LF is one character to read
      {1, 6, Q::CharBoundary, u"\r\n", 7, 9},
      {1, 21, Q::CharBoundary, u"\r\n", 22, 24},
      {1, 22, Q::CharBoundary, u"", -1, -1},
      {1, 23, Q::CharBoundary, u"", -1, -1},
      {-1, 0, Q::CharBoundary, u"", -1, -1},
      {0, 25, Q::CharBoundary, u"", -1, -1}, // past the end
  };
  for (const Case& c : cases) {
    int start = -2, end = -2;
    QString got;
    if (c.which < 0)
      got = t->textBeforeOffset(c.offset, c.type, &start, &end);
    else if (c.which > 0)
      got = t->textAfterOffset(c.offset, c.type, &start, &end);
    else
      got = t->textAtOffset(c.offset, c.type, &start, &end);
    EXPECT_EQ(got, qs(c.text)) << c.which << " " << c.offset << " type " << c.type;
    EXPECT_EQ(start, c.start) << c.which << " " << c.offset << " type " << c.type;
    EXPECT_EQ(end, c.end) << c.which << " " << c.offset << " type " << c.type;
  }
}

// Reading a text line after line from its start, as a reader's "say all" does, gives the text
// back whole, short lines and a line long enough to come in pieces alike.
TEST(PanelAccess, ReadingLineAfterLineGivesTheWholeText) {
  std::string bytes = "first\r\n";
  for (int k = 0; k < 5000; ++k)
    bytes += "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 "; // 10 bytes, 4 characters, 5 units
  bytes += "\r\nlast";
  FakePanel panel(bytes, engine::Encoding::utf8);
  QAccessibleTextInterface* t = textof(panel);
  ASSERT_NE(t, nullptr);
  QString read;
  int start = -1, end = -1, pieces = 0;
  read += t->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
  for (;;) {
    const QString next = t->textAfterOffset(start, QAccessible::LineBoundary, &start, &end);
    if (start < 0) break;
    read += next;
    ++pieces;
    ASSERT_LT(pieces, 100);
  }
  EXPECT_EQ(read, QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
  EXPECT_GT(pieces, 4); // the 50 KB line came in pieces
}

TEST(PanelAccess, CaretAndSelectionGoBothWays) {
  FakePanel panel("ab\xF0\x9F\x98\x80"
                  "cd\r\nef",
                  engine::Encoding::utf8);
  QAccessibleTextInterface* t = textof(panel);
  ASSERT_NE(t, nullptr);
  t->setCursorPosition(5); // after "ab", the pair, "c"
  EXPECT_EQ(panel.caret, 7u);
  EXPECT_EQ(panel.anchor, 7u);
  EXPECT_EQ(t->cursorPosition(), 5);
  t->setCursorPosition(3); // the pair's second half: its character
  EXPECT_EQ(panel.caret, 2u);
  EXPECT_EQ(t->cursorPosition(), 2);

  EXPECT_EQ(t->selectionCount(), 0);
  t->setSelection(0, 1, 8);
  EXPECT_EQ(panel.anchor, 1u);
  EXPECT_EQ(panel.caret, 10u);
  int start = -1, end = -1;
  EXPECT_EQ(t->selectionCount(), 1);
  t->selection(0, &start, &end);
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(1, 8));
  panel.accessselect(12, 2); // selected backwards
  t->selection(0, &start, &end);
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(2, 10));
  EXPECT_EQ(t->cursorPosition(), 2);
  t->removeSelection(0);
  EXPECT_EQ(t->selectionCount(), 0);
  EXPECT_EQ(panel.caret, 2u);
  t->addSelection(0, 2);
  EXPECT_EQ(panel.anchor, 0u);
  EXPECT_EQ(panel.caret, 2u);

  // Geometry in screen coordinates, through the panel's own.
  panel.move(100, 50);
  const QPoint origin = panel.mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(t->characterRect(9), QRect(origin + QPoint(8, 16), QSize(8, 16))); // "f"
  EXPECT_EQ(t->offsetAtPoint(origin + QPoint(9, 20)), 9);
  t->scrollToSubstring(7, 9);
  EXPECT_EQ(panel.shown, std::make_pair(std::uint64_t{9}, std::uint64_t{2})); // LF, "e"
}

TEST(PanelAccess, EditsGoThroughThePanelAndAreRefusedWhenReadOnly) {
  for (const auto encoding : {engine::Encoding::windows1252, engine::Encoding::utf8}) {
    const bool u8 = encoding == engine::Encoding::utf8;
    FakePanel panel("one two", encoding);
    QAccessibleInterface* a = accessible(panel);
    ASSERT_NE(a, nullptr);
    QAccessibleEditableTextInterface* e = a->editableTextInterface();
    ASSERT_NE(e, nullptr);
    e->insertText(3, qs(u",\n\u00E9"));
    EXPECT_EQ(panel.bytes(), u8 ? "one,\r\n\xC3\xA9 two" : "one,\r\n\xE9 two");
    e->deleteText(0, 4);
    EXPECT_EQ(panel.bytes(), u8 ? "\r\n\xC3\xA9 two" : "\r\n\xE9 two");
    e->replaceText(2, 3, qs(u"\u4E2D")); // a character Windows-1252 lacks
    EXPECT_EQ(panel.bytes(), u8 ? "\r\n\xE4\xB8\xAD two" : "\r\n? two");
    EXPECT_EQ(a->textInterface()->text(0, -1), u8 ? qs(u"\r\n\u4E2D two") : qs(u"\r\n? two"));
    // Every line break a client sends becomes the panel's CR LF.
    e->insertText(0, QStringLiteral("a\r\nb\rc") + QChar(0x2029));
    EXPECT_EQ(panel.bytes().substr(0, 9), "a\r\nb\r\nc\r\n");

    panel.readonly = true;
    const std::string before = panel.bytes();
    e->insertText(0, QStringLiteral("x"));
    e->deleteText(0, 2);
    e->replaceText(0, 3, QStringLiteral("y"));
    EXPECT_EQ(panel.bytes(), before);
  }
}

// The rule the layer exists for: an answer reads the neighbourhood asked for, never the text.
// A 50 MB panel of 100-byte lines and one of a single 50 MB line, in both character sets.
TEST(PanelAccess, AnswersReadOnlyTheAskedNeighbourhood) {
  constexpr std::size_t kSize = 50u << 20;
  const std::string line(98, 'w');
  std::string lines;
  lines.reserve(kSize);
  while (lines.size() < kSize)
    lines += line.substr(0, 40) + " " + line.substr(0, 57) + "\r\n";
  std::string single(kSize, 'x');
  for (const auto encoding : {engine::Encoding::windows1252, engine::Encoding::utf8}) {
    for (const std::string* bytes : {&lines, &single}) {
      FakePanel panel(*bytes, encoding);
      QAccessibleTextInterface* t = textof(panel);
      ASSERT_NE(t, nullptr);
      const bool one = bytes == &single;
      auto reads = [&](auto&& ask) {
        panel.bytesread = 0;
        ask();
        return panel.bytesread;
      };
      int start = 0, end = 0;
      EXPECT_EQ(reads([&] { t->characterCount(); }), 0u);
      const int middle = t->characterCount() / 2 + 3;
      EXPECT_EQ(reads([&] { t->cursorPosition(); }), 0u);
      EXPECT_LE(reads([&] { t->textAtOffset(middle, QAccessible::LineBoundary, &start, &end); }),
                one ? 8192u : 100u);
      EXPECT_LE(end - start, one ? 8192 : 100);
      EXPECT_LE(reads([&] { t->textAfterOffset(middle, QAccessible::LineBoundary, &start, &end); }),
                one ? 8192u : 100u);
      // Words and characters: the line (or piece) with a margin, then the answer.
      EXPECT_LE(reads([&] { t->textAtOffset(middle, QAccessible::WordBoundary, &start, &end); }),
                one ? 2 * (8192u + 512) : 200u);
      EXPECT_LE(reads([&] { t->textAtOffset(middle, QAccessible::CharBoundary, &start, &end); }),
                one ? 8192u + 512 + 1 : 101u);
      EXPECT_LE(reads([&] { t->textAtOffset(middle, QAccessible::NoBoundary, &start, &end); }),
                65536u);
      EXPECT_EQ(reads([&] { t->text(middle, middle + 10); }), 10u);
      if (encoding == engine::Encoding::windows1252 && !one) {
        // All of it, asked for: its start, clipped.
        QString all;
        EXPECT_LE(reads([&] { all = t->text(0, -1); }), 1u << 24);
        EXPECT_EQ(all.size(), 1 << 24);
      }
      // An edit in the middle and the questions after it.
      panel.accessreplace(static_cast<std::uint64_t>(middle), 1, "\xC3\xA9");
      EXPECT_EQ(reads([&] { t->characterCount(); }), 0u);
      EXPECT_LE(reads([&] { t->textAtOffset(middle, QAccessible::LineBoundary, &start, &end); }),
                one ? 8192u : 101u);
    }
  }
}

// The memory the machine has free, from /proc/meminfo (0 when it cannot tell).
std::uint64_t availablememory() {
  std::ifstream info("/proc/meminfo");
  for (std::string line; std::getline(info, line);)
    if (line.rfind("MemAvailable:", 0) == 0) return std::stoull(line.substr(13)) * 1024;
  return 0;
}

// Offsets are int: a text of more units than INT_MAX is seen through a window of INT_MAX units
// around the caret, and reads right at both ends of the text.
TEST(PanelAccess, ATextBeyondTheIntRangeIsSeenThroughAWindowAroundTheCaret) {
  constexpr std::uint64_t kSize = 21'474'900 * std::uint64_t{100}; // 100-byte lines, > 2^31
  if (availablememory() < 3 * kSize)
    GTEST_SKIP() << "a 2 GiB text needs about 6 GB of free memory, which this machine lacks";
  const std::string line = std::string(98, 'x') + "\r\n";
  engine::BlockText::Builder builder;
  for (std::uint64_t n = 0; n < kSize;) {
    const std::span<char> room = builder.room(1 << 20);
    const std::size_t lines = std::min<std::uint64_t>(room.size(), kSize - n) / line.size();
    for (std::size_t k = 0; k < lines; ++k)
      std::memcpy(room.data() + k * line.size(), line.data(), line.size());
    builder.filled(lines * line.size());
    n += lines * line.size();
  }
  FakePanel panel(builder.finish(), engine::Encoding::windows1252);
  ASSERT_EQ(panel.text.size(), kSize);
  QAccessibleTextInterface* t = textof(panel);
  ASSERT_NE(t, nullptr);

  EXPECT_EQ(t->characterCount(), INT_MAX);
  EXPECT_EQ(t->cursorPosition(), 0);
  EXPECT_EQ(t->text(0, 4), QStringLiteral("xxxx"));

  // The caret at the end: the window is the last INT_MAX units.
  panel.accessselect(kSize - 2, kSize - 2);
  EXPECT_EQ(t->characterCount(), INT_MAX);
  const int caret = t->cursorPosition();
  EXPECT_EQ(caret, INT_MAX - 2);
  EXPECT_EQ(t->text(caret - 2, caret + 2), QStringLiteral("xx\r\n"));
  int start = 0, end = 0;
  EXPECT_EQ(t->textAtOffset(caret, QAccessible::LineBoundary, &start, &end),
            QString::fromStdString(line));
  EXPECT_EQ(end, INT_MAX);
  t->setCursorPosition(caret - 98);
  EXPECT_EQ(panel.caret, kSize - 100);

  // Back to the start: the window follows.
  panel.accessselect(5, 5);
  EXPECT_EQ(t->cursorPosition(), 5);
}

// The events a client receives, with offsets in characters; none while no client listens.
struct Seen {
  QAccessible::Event type = QAccessible::InvalidEvent;
  int position = -1; // the change's, or the cursor's
  QString removed, inserted;
  int start = -1, end = -1;
};
std::vector<Seen>* received = nullptr;
void keep(QAccessibleEvent* event) {
  if (!received) return;
  Seen seen;
  seen.type = event->type();
  switch (event->type()) {
  case QAccessible::TextInserted: {
    auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
    seen.position = e->changePosition();
    seen.inserted = e->textInserted();
    break;
  }
  case QAccessible::TextRemoved: {
    auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
    seen.position = e->changePosition();
    seen.removed = e->textRemoved();
    break;
  }
  case QAccessible::TextUpdated: {
    auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
    seen.position = e->changePosition();
    seen.removed = e->textRemoved();
    seen.inserted = e->textInserted();
    break;
  }
  case QAccessible::TextCaretMoved:
    seen.position = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
    break;
  case QAccessible::TextSelectionChanged: {
    auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
    seen.position = e->cursorPosition();
    seen.start = e->selectionStart();
    seen.end = e->selectionEnd();
    break;
  }
  default:
    return;
  }
  received->push_back(seen);
}

TEST(PanelAccess, TheViewsNotificationsReachClientsInCharacters) {
  FakePanel panel("a\xF0\x9F\x98\x80"
                  "b\r\nc",
                  engine::Encoding::utf8);
  ASSERT_NE(accessible(panel), nullptr);
  std::vector<Seen> events;
  received = &events;
  platform::setpanelaccessreceiver(keep);

  panel.accessreplace(5, 0, "\xC3\xA9\xC3\xA9"); // after "a😀": two é
  platform::notifyaccesstext(&panel, 5, "", 4);
  panel.accessreplace(5, 2, "");
  platform::notifyaccesstext(&panel, 5, "\xC3\xA9", 0);
  panel.accessreplace(0, 1, "xy");
  platform::notifyaccesstext(&panel, 0, "a", 2);
  platform::notifyaccesstextlength(&panel, 0, 3, 2); // the removed bytes unknown
  panel.accessselect(0, 8);                          // "xy😀é" selected
  platform::notifyaccesscaret(&panel);
  platform::notifyaccessselection(&panel);

  platform::setpanelaccessreceiver(nullptr);
  platform::notifyaccesscaret(&panel); // nobody listens (offscreen has no bridge): nothing made
  received = nullptr;

  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].type, QAccessible::TextInserted);
  EXPECT_EQ(events[0].position, 3);
  EXPECT_EQ(events[0].inserted, qs(u"\u00E9\u00E9"));
  EXPECT_EQ(events[1].type, QAccessible::TextRemoved);
  EXPECT_EQ(events[1].position, 3);
  EXPECT_EQ(events[1].removed, qs(u"\u00E9"));
  EXPECT_EQ(events[2].type, QAccessible::TextUpdated);
  EXPECT_EQ(events[2].position, 0);
  EXPECT_EQ(events[2].removed, QStringLiteral("a"));
  EXPECT_EQ(events[2].inserted, QStringLiteral("xy"));
  EXPECT_EQ(events[3].type, QAccessible::TextUpdated);
  EXPECT_EQ(events[3].removed.size(), 3); // blanks for what is not known
  EXPECT_EQ(events[3].inserted, QStringLiteral("xy"));
  EXPECT_EQ(events[4].type, QAccessible::TextCaretMoved);
  EXPECT_EQ(events[4].position, 5);
  EXPECT_EQ(events[5].type, QAccessible::TextSelectionChanged);
  EXPECT_EQ(std::make_pair(events[5].start, events[5].end), std::make_pair(0, 5));
  EXPECT_EQ(events[5].position, 5);
}

} // namespace

// The real panel: a client reads its text and hears what a person types, in characters.
TEST(PanelAccess, APanelTellsClientsWhatIsTypedAndGivesItsText) {
  platform::TMemo memo;
  memo.setText("one\r\ntwo");
  memo.show();
  memo.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&memo));
  platform::PanelView& view = platform::MemoProbe::view(memo);
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&view);
  ASSERT_NE(face, nullptr);
  ASSERT_NE(face->textInterface(), nullptr);
  EXPECT_EQ(face->textInterface()->characterCount(), 8);

  std::vector<Seen> events;
  received = &events;
  platform::setpanelaccessreceiver(keep);
  view.setFocus();
  QTest::keyClick(QApplication::focusWidget(), 'x');
  platform::setpanelaccessreceiver(nullptr);
  received = nullptr;

  const auto inserted = std::find_if(events.begin(), events.end(), [](const Seen& s) {
    return s.type == QAccessible::TextInserted;
  });
  ASSERT_NE(inserted, events.end());
  EXPECT_EQ(inserted->position, 0);
  EXPECT_EQ(inserted->inserted, QStringLiteral("x"));
  const auto caret = std::find_if(
      inserted, events.end(), [](const Seen& s) { return s.type == QAccessible::TextCaretMoved; });
  ASSERT_NE(caret, events.end());
  EXPECT_EQ(caret->position, 1);
  EXPECT_EQ(face->textInterface()->text(0, 4), QStringLiteral("xone"));
  EXPECT_EQ(face->textInterface()->cursorPosition(), 1);

  // Text beyond ASCII (the panels hold UTF-8): offsets count UTF-16 units, an emoji two.
  events.clear();
  received = &events;
  platform::setpanelaccessreceiver(keep);
  QInputMethodEvent typed;
  typed.setCommitString(qs(u"\u65E5\u672C\u8A9E caf\u00E9\U0001F600"));
  QApplication::sendEvent(&view, &typed);
  platform::setpanelaccessreceiver(nullptr);
  received = nullptr;
  const auto got = std::find_if(events.begin(), events.end(),
                                [](const Seen& s) { return s.type == QAccessible::TextInserted; });
  ASSERT_NE(got, events.end());
  EXPECT_EQ(got->position, 1);
  EXPECT_EQ(got->inserted, qs(u"\u65E5\u672C\u8A9E caf\u00E9\U0001F600"));
  QAccessibleTextInterface* t = face->textInterface();
  EXPECT_EQ(t->characterCount(), 19); // "x日本語 café😀one\r\ntwo"
  EXPECT_EQ(t->cursorPosition(), 11);
  EXPECT_EQ(t->text(1, 4), qs(u"\u65E5\u672C\u8A9E"));
  EXPECT_EQ(t->text(5, 11), qs(u"caf\u00E9\U0001F600"));
  t->setSelection(0, 5, 9);
  EXPECT_EQ(memo.seltext(), "caf\xC3\xA9");
}

// The help view as a reader meets it: sections brought to the top, links followed by the mouse,
// scrolling by keys, a layout that follows the width, the palette's colours, and the program's
// own page read whole.
#include "platform/helpview.h"
#include "platform_util.h"
#include "urlcatcher.h"

#include <QFontInfo>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

using platform::HelpView;
using platformtest::presskey;

namespace {

// Sections s1 to s8 of a few paragraphs, a table of contents linking to them, an external
// link, a long paragraph and a table with one short and one long column.
std::string page() {
  std::string html = "<html><head><title>T</title></head><body><h1>Help</h1><nav><ul>";
  for (int i = 1; i <= 8; ++i)
    html.append("<li><a href=\"#s")
        .append(std::to_string(i))
        .append("\">Section ")
        .append(std::to_string(i))
        .append("</a></li>");
  html += "</ul></nav><p>Out: <a href=\"https://example.org/x\">the site</a>.</p>";
  html += "<p id=\"long\">";
  for (int i = 0; i < 60; ++i)
    html += "word ";
  html += "</p><table id=\"table\"><tr><th>Key</th><th>What</th></tr><tr><td><kbd>F1</kbd></td>"
          "<td>";
  for (int i = 0; i < 8; ++i)
    html += "help ";
  html += "</td></tr></table>";
  for (int i = 1; i <= 8; ++i) {
    html.append("<h2 id=\"s")
        .append(std::to_string(i))
        .append("\">Section ")
        .append(std::to_string(i))
        .append("</h2>");
    for (int p = 0; p < 4; ++p)
      html += "<p>Some text of the section, long enough to wrap.</p>";
  }
  return html.append("</body></html>");
}

class HelpViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    view.resize(420, 300);
    view.sethtml(page());
    ASSERT_TRUE(platformtest::showfocused(view));
    em = QFontInfo(view.font()).pixelSize();
  }
  QScrollBar* bar() const { return view.verticalScrollBar(); }
  // The block of that id stands at the top, with at most a line's room above it.
  void expectattop(const QString& id) const {
    const QRect r = view.anchorrect(id);
    EXPECT_GE(r.top(), 0) << id.toStdString();
    EXPECT_LE(r.top(), 1.5 * em) << id.toStdString();
  }

  HelpView view;
  int em = 0;
};

TEST_F(HelpViewTest, AnAnchorComesToTheTopOrAsNearAsTheEndAllows) {
  EXPECT_EQ(bar()->value(), 0);
  for (const char* id : {"s3", "s1", "s6", "table"}) {
    EXPECT_TRUE(view.scrolltoanchor(id));
    expectattop(id);
  }
  // The last section cannot reach the top: the view stops at the page's end, showing it.
  EXPECT_TRUE(view.scrolltoanchor("s8"));
  EXPECT_EQ(bar()->value(), bar()->maximum());
  EXPECT_GE(view.anchorrect("s8").top(), 0);
  EXPECT_LT(view.anchorrect("s8").bottom(), view.viewport()->height());
  const int before = bar()->value();
  EXPECT_FALSE(view.scrolltoanchor("nowhere"));
  EXPECT_EQ(bar()->value(), before);
  view.scrolltotop();
  EXPECT_EQ(bar()->value(), 0);
}

TEST_F(HelpViewTest, ClickingAnInternalLinkScrollsToItsSection) {
  for (const char* id : {"s5", "s2"}) {
    view.scrolltotop();
    const QRect link = view.linkrect(QStringLiteral("#") + id);
    ASSERT_TRUE(view.viewport()->rect().contains(link)) << id;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, link.center());
    expectattop(id);
  }
  // A press on one link released off it follows nothing.
  view.scrolltotop();
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, view.linkrect("#s4").center());
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {},
                      view.linkrect("#s4").center() + QPoint(0, 4 * em));
  EXPECT_EQ(bar()->value(), 0);
}

TEST_F(HelpViewTest, AnExternalLinkGoesToTheDesktop) {
  testutil::UrlCatcher catcher({"https"});
  const QRect link = view.linkrect("https://example.org/x");
  ASSERT_TRUE(view.viewport()->rect().contains(link));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, link.center());
  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_EQ(catcher.urls[0], QUrl("https://example.org/x"));
  EXPECT_EQ(bar()->value(), 0);
  // Text beside a link is no link.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                    QPoint(link.left() - em, link.center().y()));
  EXPECT_EQ(catcher.urls.size(), 1);
}

TEST_F(HelpViewTest, KeysScrollByLineAndPageToBothEnds) {
  view.scrolltoanchor("s3");
  const int start = bar()->value();
  const int line = bar()->singleStep();
  const int pagestep = bar()->pageStep();
  EXPECT_GT(line, em);
  EXPECT_LT(line, 2 * em);
  EXPECT_EQ(pagestep, view.viewport()->height());
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int expected;
  };
  const Step steps[] = {
      {Qt::Key_Down, Qt::NoModifier, start + line},
      {Qt::Key_Up, Qt::NoModifier, start},
      {Qt::Key_PageDown, Qt::NoModifier, start + pagestep},
      {Qt::Key_PageUp, Qt::NoModifier, start},
      {Qt::Key_Space, Qt::NoModifier, start + pagestep},
      {Qt::Key_Space, Qt::ShiftModifier, start},
      {Qt::Key_End, Qt::NoModifier, bar()->maximum()},
      {Qt::Key_Home, Qt::NoModifier, 0},
      {Qt::Key_Up, Qt::NoModifier, 0},
  };
  for (const Step& s : steps) {
    presskey(s.key, s.modifiers);
    EXPECT_EQ(bar()->value(), s.expected) << QTest::toString(s.key);
  }
  // Copying shows nothing to copy and does no harm.
  presskey(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(bar()->value(), 0);
}

TEST_F(HelpViewTest, TheTextWrapsToTheWidthUpTo52EmAndTheReaderStaysInPlace) {
  const int narrow = view.anchorrect("long").width();
  EXPECT_EQ(narrow, view.viewport()->width() - 2 * em);
  const int tallnarrow = view.anchorrect("long").height();
  view.scrolltoanchor("s4");

  view.resize(60 * em + 400, 300);
  EXPECT_LE(view.anchorrect("long").width(), 52 * em + 1);
  EXPECT_GE(view.anchorrect("long").width(), 52 * em - 1);
  EXPECT_LT(view.anchorrect("long").height(), tallnarrow);
  const QRect table = view.anchorrect("table");
  EXPECT_LT(table.width(), view.anchorrect("long").width()); // as wide as its columns need
  expectattop("s4");

  view.resize(200, 300);
  EXPECT_LE(view.anchorrect("table").right(), view.viewport()->width()); // its cells wrap
  expectattop("s4");
  // The reader's own place is kept too, not only a section's.
  presskey(Qt::Key_Down);
  const QRect before = view.anchorrect("s4");
  view.resize(201, 300);
  EXPECT_EQ(view.anchorrect("s4").top(), before.top());
}

TEST_F(HelpViewTest, ItPaintsInThePalettesColours) {
  for (const bool dark : {false, true}) {
    QPalette p = view.palette();
    p.setColor(QPalette::Base, dark ? QColor(20, 20, 20) : QColor(255, 255, 255));
    p.setColor(QPalette::Text, dark ? QColor(235, 235, 235) : QColor(0, 0, 0));
    view.setPalette(p);
    const QImage shot = view.viewport()->grab().toImage();
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const int level = qGray(shot.pixel(x, y));
        if (dark ? level > 180 : level < 75) ++ink;
      }
    EXPECT_EQ(qGray(shot.pixel(2, 2)), dark ? 20 : 255);
    EXPECT_GT(ink, 200) << (dark ? "dark" : "light"); // text in the palette's text colour
  }
}

TEST(HelpViewPage, TheProgramsPageReadsAndEveryLinkOfItsOwnFindsItsPlace) {
  HelpView view;
  view.resize(700, 500);
  ASSERT_TRUE(view.load(":/help/index.html"));
  EXPECT_TRUE(view.text().contains("Getting started"));
  EXPECT_FALSE(view.text().contains("font-family")); // the style says nothing to the reader
  int internal = 0;
  for (const platform::helppage::Block& b : view.page().blocks) {
    auto check = [&](const std::vector<platform::helppage::Run>& runs) {
      for (const platform::helppage::Run& r : runs) {
        if (!r.href.starts_with("#")) continue;
        ++internal;
        EXPECT_NE(view.page().find(r.href.substr(1)), platform::helppage::npos) << r.href;
      }
    };
    check(b.runs);
    for (const auto& row : b.rows)
      for (const auto& cell : row)
        check(cell.runs);
  }
  EXPECT_GT(internal, 0);
  EXPECT_FALSE(view.load(":/help/nothing.html"));
  EXPECT_TRUE(view.isempty());
}

} // namespace

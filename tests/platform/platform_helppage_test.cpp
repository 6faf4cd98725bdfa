// The help page reader on small pages: what blocks and styled text it makes of the HTML the
// help page is written in, and of what HTML allows beside it.
#include "platform/helppage.h"

#include <gtest/gtest.h>

#include <string>

namespace hp = platform::helppage;

namespace {

// Joined by appending: GCC 12 warns falsely on "literal" + std::string.
template <class... Parts> std::string cat(const Parts&... parts) {
  // Appends each part to out in order through a comma fold, so every part must be something
  // std::string::append accepts, such as a std::string or a C string.
  std::string out;
  (out.append(parts), ...);
  return out;
}

// A page in short: blocks separated by " / ", each as its kind and text. A styled run shows as
// {flags|text} (b bold, i italic, c code, k key, @href a link), a line break as "\n", a table
// as [cell|cell] per row with ! before a header cell and ~N after a spanning one.
std::string runs(const std::vector<hp::Run>& rs) {
  std::string out;
  for (const hp::Run& r : rs) {
    std::string text;
    for (std::size_t i = 0; i < r.text.size(); ++i) {
      // The line separator U+2028 takes three bytes of the text; each one found shows as the two
      // characters backslash and n.
      if (r.text.compare(i, 3, "\u2028") == 0) {
        text += "\\n";
        // Skips the separator's remaining two bytes; the loop's own ++i passes the first.
        i += 2;
      } else {
        text += r.text[i];
      }
    }
    // A run with no style and no link shows as its bare text, so braces in an expected string
    // always mean a style or a link.
    if (r.style == 0 && r.href.empty()) {
      out += text;
      continue;
    }
    std::string flags;
    // Flags come out in the fixed order b, i, c, k, then @href. A bold link "this" to "#k"
    // therefore shows as {b@#k|this}, and expected strings must keep that order.
    if (r.style & hp::kBold) flags += 'b';
    if (r.style & hp::kItalic) flags += 'i';
    if (r.style & hp::kCode) flags += 'c';
    if (r.style & hp::kKey) flags += 'k';
    if (!r.href.empty()) flags += cat("@", r.href);
    out += cat("{", flags, "|", text, "}");
  }
  return out;
}

std::string show(const hp::Page& page) {
  std::string out;
  for (const hp::Block& b : page.blocks) {
    // The separator goes only between blocks, so a page with no blocks shows as the empty string.
    if (!out.empty()) out += " / ";
    switch (b.kind) {
    case hp::Kind::Heading:
      out += cat("H", std::to_string(b.level), ":", runs(b.runs));
      break;
    case hp::Kind::Paragraph:
      out += cat("P:", runs(b.runs));
      break;
    case hp::Kind::Item:
      out += cat("I", std::to_string(b.level), b.columns ? "c " : " ", b.marker, ":", runs(b.runs));
      break;
    case hp::Kind::Rule:
      out += "R";
      break;
    case hp::Kind::Table:
      out += "T:";
      for (const auto& row : b.rows) {
        out += "[";
        for (std::size_t c = 0; c < row.size(); ++c) {
          if (c > 0) out += "|";
          // Header cells are marked with a leading "!"; a span appears only when it exceeds one,
          // so "td colspan=2" reads "~2" after the cell's text.
          if (row[c].header) out += "!";
          out += runs(row[c].runs);
          if (row[c].span > 1) out += cat("~", std::to_string(row[c].span));
        }
        out += "]";
      }
      break;
    }
  }
  return out;
}

TEST(HelpPage, ReadsBlocksAndStyledText) {
  struct Case {
    const char* what;
    const char* html;
    const char* blocks;
  };
  // Each case pairs an HTML snippet with its expected shorthand; the description is printed when
  // the two differ.
  const Case cases[] = {
      {"entities, named and numeric; an unknown one and a bare & stay as written",
       "<p>a &amp; b &lt;c&gt; 5&deg; &sect;1 2&times;3&nbsp;x &#65;&#x42; &bogus; & done</p>",
       "P:a & b <c> 5\u00b0 \u00a71 2\u00d73\u00a0x AB &bogus; & done"},
      {"white space shrinks to one space and leaves the ends", "<p>\n  one \t\n two  </p>",
       "P:one two"},
      {"inline tags nest; spaces stay outside a key cap they follow",
       "<p><b>bold <em>both</em></b> <code>x</code> <kbd>Ctrl+O</kbd>, "
       "<span class=\"menu\">File &gt; Exit</span> <a href=\"#k\">see <b>this</b></a></p>",
       "P:{b|bold }{bi|both} {c|x} {k|Ctrl+O}, {b|File > Exit} {@#k|see }{b@#k|this}"},
      {"an end tag without its start changes nothing", "<p>a</b> <i>b</p>", "P:a {i|b}"},
      {"unknown tags show their text", "<p>a <blink>b</blink> <foo x='1'>c</foo></p><bar>d</bar>",
       "P:a b c / P:d"},
      {"<p> and <li> end where the next begins, text after a list is a paragraph",
       "<p>one<p>two<ul><li>a<li>b</ul>three",
       "P:one / P:two / I1 \u2022:a / I1 \u2022:b / P:three"},
      {"ordered lists count from their start; a nested list goes one deeper",
       "<ol start=\"3\"><li>x<ul><li>y</li></ul></li><li>z</li></ol>",
       "I1 3.:x / I2 \u2022:y / I1 4.:z"},
      {"the list of a nav is set in columns",
       "<nav><ul><li><a href=\"#a\">A</a></li></ul></nav><h1>T</h1><h5>deep</h5>",
       "I1c \u2022:{@#a|A} / H1:T / H3:deep"},
      {"a table: header cells, a spanning cell, breaks and styles inside a cell, rows and cells "
       "left open",
       "<table><tr><th>A<th>B<th>C<tr><td>1<td colspan=\"2\"><b>2</b> two<br>lines\n</table>",
       "T:[!A|!B|!C][1|{b|2} two\\nlines~2]"},
      {"a paragraph or list in a cell is a line of the cell",
       "<table><tr><td><p>a</p><p>b</p><ul><li>c</li></ul></td></tr></table>", "T:[a\\nb\\nc]"},
      {"a table in a cell: its rows are lines of the cell",
       "<table><tr><td>x<table><tr><td>a<td>b<tr><td>c</table></td><td>y</td></tr></table>",
       "T:[x\\na b\\nc|y]"},
      {"head, style and script say nothing; comments and doctype neither",
       "<!DOCTYPE html><html><head><title>T</title><style>p { color: red }</style></head>"
       "<body><!-- <p>no</p> --><script>if (a<b) x();</script><h2>Sec</h2><hr></body></html>",
       "H2:Sec / R"},
      {"a < that starts no tag is text", "<p>a < b <3 </p>", "P:a < b <3"},
      {"a break inside a paragraph, none at its ends", "<p><br>one<br>two<br></p>", "P:one\\ntwo"},
      {"empty blocks leave nothing", "<p> </p><ul><li></li></ul><h2></h2><table></table>", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(show(hp::parse(c.html)), c.blocks) << c.what;
}

TEST(HelpPage, IdsMarkTheBlockTheirElementBeginsOrStandsIn) {
  const hp::Page page = hp::parse("<head><title> Lexitally &amp;\n help </title></head>"
                                  "<h1>Top</h1>"
                                  "<section id=\"part\"><h2 id=\"start\">Start</h2>"
                                  "<p>text <a name=\"inside\">here</a> <em id=\"em\">x</em></p>"
                                  "<table id=\"t\"><tr><td id=\"cell\">c</td></tr></table>"
                                  "<div id=\"last\"></div>");
  // The title's entity is decoded and its line break and spaces are reduced to single spaces, with
  // both ends trimmed.
  EXPECT_EQ(page.title, "Lexitally & help");
  // The blocks are H1 Top (0), H2 Start (1), the paragraph (2) and the table (3); the empty div
  // adds no block.
  ASSERT_EQ(page.blocks.size(), 4u);
  // A section's id marks the block its first child begins. Inline and cell ids mark the block that
  // holds them. The empty div's id marks block 3, the last block before it.
  const std::pair<const char*, std::size_t> marks[] = {
      {"part", 1}, {"start", 1}, {"inside", 2}, {"em", 2}, {"t", 3}, {"cell", 3}, {"last", 3}};
  for (const auto& [id, block] : marks)
    EXPECT_EQ(page.find(id), block) << id;
  // An id that appears nowhere yields npos rather than an index.
  EXPECT_EQ(page.find("nowhere"), hp::npos);
}

TEST(HelpPage, TheTextReadsAsTheReaderSeesIt) {
  const hp::Page page =
      hp::parse("<h1>Title</h1><ol><li>one</li></ol><table><tr><th>A</th><th>B</th></tr>"
                "<tr><td>1<br>2</td><td>3</td></tr></table><p>end &gt;</p>");
  // Blocks are joined by line feeds and list items keep their markers. Cells are joined by tabs,
  // rows by line feeds, a break inside a cell stays a line feed, and an empty line separates the
  // table from the next paragraph.
  EXPECT_EQ(page.text(), "Title\n1. one\nA\tB\n1\n2\t3\n\nend >");
}

} // namespace

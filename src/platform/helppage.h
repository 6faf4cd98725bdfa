#pragma once
// The help page as the help view shows it (issue 16): the small part of HTML that the program's
// own page is written in, read into a flat list of blocks of styled text. Plain C++, no Qt, so
// that what the page says can be checked apart from how it is drawn.
//
// Headings, paragraphs, list items, tables and rules become blocks; b/strong, em/i, code, kbd,
// span class="menu" and links style the text inside them. head, style and script say nothing
// to the reader and are left out; any other tag shows its text. As HTML allows, <p>, <li>,
// <td>, <th> and <tr> end where the next one (or their container) begins. White space runs
// shrink to one space, as a browser shows them; text is UTF-8, entities decoded.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::helppage {

enum Style : unsigned {
  kBold = 1,
  kItalic = 2,
  kCode = 4, // program text: a fixed font on a shaded ground
  kKey = 8,  // a key to press: a small framed key cap, never broken across lines
};

// A stretch of text of one style. href is the link it belongs to (empty: none). A line break
// (<br>, or a paragraph inside a table cell) is the character U+2028.
struct Run {
  std::string text;
  unsigned style = 0;
  std::string href;
  bool operator==(const Run&) const = default;
};

struct Cell {
  std::vector<Run> runs;
  bool header = false;
  int span = 1; // colspan
  bool operator==(const Cell&) const = default;
};

enum class Kind { Heading, Paragraph, Item, Table, Rule };

struct Block {
  Kind kind = Kind::Paragraph;
  int level = 0;        // Heading: 1 to 3 (h4 to h6 show as 3); Item: the list's depth from 1
  std::string marker;   // Item: "\u2022" or the number with its dot ("3.")
  int list = 0;         // Item: which list it belongs to, counted through the page from 1
  bool columns = false; // Item of a list in <nav>: a table of contents, set in two columns
  std::vector<Run> runs;
  std::vector<std::vector<Cell>> rows; // Table
};

struct Page {
  std::string title;
  std::vector<Block> blocks;
  // Each id (or <a name>) and the block that it marks: the block begun by its element, or the
  // one its element stands in.
  std::vector<std::pair<std::string, std::size_t>> anchors;

  // The block an id marks; npos when the page has no such id.
  std::size_t find(std::string_view id) const;
  // The page's text, blocks separated by line breaks and cells by tabs: what a reader sees.
  std::string text() const;
};

inline constexpr std::size_t npos = static_cast<std::size_t>(-1);

Page parse(std::string_view html);

// The text of an entity without its & and ; ("amp", "#176", "#xB0") as UTF-8; empty when the
// name is not one this page may use.
std::string entity(std::string_view name);

} // namespace platform::helppage

/*
 * Parses an HTML help page into a Page: a list of blocks (paragraphs, headings, list items, rules,
 * tables) made of styled runs, plus anchors that map ids to block indexes, and the title. parse
 * walks the input once, skipping comments, declarations and the raw text of style and script, and
 * hands each text stretch and each tag to a Builder. The Builder keeps the runs of the block being
 * gathered, a stack of open inline styles, a stack of open lists and a table under construction;
 * start and end tags decide when a block ends, and finish flushes whatever is still open.
 * Page::text flattens the result back into plain text.
 */
#include "platform/helppage.h"

#include "engine/utf8chars.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace platform::helppage {

namespace {

// A line break inside a block's run text, U+2028 in UTF-8 (three bytes); atlinestart, takeruns and
// Page::text all look for it.
constexpr std::string_view kBreak = "\u2028";
constexpr std::string_view kBullet = "\u2022";

// Plain ASCII tests that ignore the locale: a byte of a multibyte UTF-8 sequence is never space,
// letter or digit, so it passes through as text.
bool isspace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool isalpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isalnum(char c) {
  return isalpha(c) || (c >= '0' && c <= '9');
}
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

// Text with its entities decoded; an & that starts no known entity stays as it is.
std::string decoded(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // An entity needs a ';' within ten name characters after the '&': "&amp;" becomes "&", but "&amp
  // " and "&nosuch;" keep their '&' and the text after it.
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      std::size_t j = i + 1;
      while (j < s.size() && j - i <= 10 && (isalnum(s[j]) || s[j] == '#'))
        ++j;
      if (j < s.size() && s[j] == ';') {
        const std::string text = entity(s.substr(i + 1, j - i - 1));
        if (!text.empty()) {
          out += text;
          i = j;
          continue;
        }
      }
    }
    out += s[i];
  }
  return out;
}

// Attributes keep their order in the tag; attribute() returns the first with that key, so a
// repeated key's later values are never seen.
struct Tag {
  std::string name;
  bool end = false;
  std::vector<std::pair<std::string, std::string>> attributes;

  std::optional<std::string> attribute(std::string_view key) const {
    for (const auto& [k, v] : attributes)
      if (k == key) return v;
    return std::nullopt;
  }
};

Block blockof(Kind kind) {
  Block b;
  b.kind = kind;
  return b;
}

bool isone(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that start a block of their own (and end an open paragraph).
bool isblock(std::string_view name) {
  return isone(name, {"p",    "div",      "section",    "article", "header", "footer",
                      "main", "aside",    "blockquote", "pre",     "dl",     "dt",
                      "dd",   "figure",   "figcaption", "address", "body",   "html",
                      "form", "fieldset", "center",     "details", "summary"});
}

// Gathers the blocks while the tags and the text go by.
class Builder {
public:
  // Inside head only the title's text is kept, raw; it is decoded and tidied in finish.
  void text(std::string_view raw) {
    if (inhead_) {
      if (intitle_) title_ += raw;
      return;
    }
    const std::string text = decoded(raw);
    for (char c : text) {
      // A run of white space becomes at most one space, held back until the next visible
      // character, so white space is dropped both at a line's start and at a block's end.
      if (isspace(c)) {
        // The space takes the style where it stands: after a key cap, not inside its frame.
        if (!pendingspace_ && !atlinestart()) {
          pendingspace_ = true;
          spacestyle_ = current();
        }
        continue;
      }
      if (pendingspace_) put(' ', spacestyle_);
      pendingspace_ = false;
      put(c, current());
    }
  }

  // head and title only switch flags; while in head every other tag is ignored, except that a body
  // start tag ends the head even when no </head> came.
  void tag(const Tag& t) {
    if (t.name == "head") {
      inhead_ = !t.end;
      return;
    }
    if (t.name == "title") {
      intitle_ = !t.end;
      return;
    }
    if (inhead_) {
      if (t.name != "body") return;
      inhead_ = false;
    }
    if (t.end)
      endtag(t.name);
    else
      starttag(t);
  }

  // Ids still waiting go to the last block, or to block 0 on an empty page. The title's spaces
  // collapse to single ones between words: "  A \n B  " becomes "A B".
  Page finish() {
    endblock();
    if (table_) endtable();
    attachids(page_.blocks.empty() ? 0 : page_.blocks.size() - 1);
    std::string title;
    bool space = false;
    for (char c : decoded(title_)) {
      if (isspace(c)) {
        space = !title.empty();
        continue;
      }
      if (space) title += ' ';
      space = false;
      title += c;
    }
    page_.title = std::move(title);
    return std::move(page_);
  }

private:
  enum class Target { None, Paragraph, Heading, Item };
  struct List {
    bool ordered;
    int next;
    int id;
  };
  struct Inline {
    std::string name;
    unsigned style;
    std::string href;
  };

  // An empty last run counts as a line start as well as a trailing break.
  bool atlinestart() const {
    return runs_.empty() || runs_.back().text.ends_with(kBreak) || runs_.back().text.empty();
  }

  // Styles of all open inline elements are OR'd together; the link is that of the innermost one
  // that has a non-empty href.
  std::pair<unsigned, std::string> current() const {
    unsigned style = 0;
    std::string href;
    for (const Inline& i : inlines_) {
      style |= i.style;
      if (!i.href.empty()) href = i.href;
    }
    return {style, std::move(href)};
  }

  // A new run starts whenever the style or the link changes, so neighbouring characters that look
  // alike share a run.
  void put(char c, const std::pair<unsigned, std::string>& style) {
    if (runs_.empty() || runs_.back().style != style.first || runs_.back().href != style.second)
      runs_.push_back({{}, style.first, style.second});
    runs_.back().text += c;
  }

  // A break never stands at a line's start, so "<br><br>" gives one break, not two.
  void linebreak() {
    pendingspace_ = false;
    if (atlinestart()) return;
    runs_.push_back({std::string(kBreak), 0, {}});
  }

  // Drops what white space or breaks trail the runs gathered.
  std::vector<Run> takeruns() {
    pendingspace_ = false;
    while (!runs_.empty()) {
      std::string& t = runs_.back().text;
      while (t.ends_with(kBreak))
        t.resize(t.size() - kBreak.size());
      if (!t.empty()) break;
      runs_.pop_back();
    }
    inlines_.clear();
    return std::exchange(runs_, {});
  }

  void attachids(std::size_t block) {
    for (std::string& id : pendingids_)
      page_.anchors.emplace_back(std::move(id), block);
    pendingids_.clear();
  }

  // Ids recorded while the block's element opened are attached here, when the block is emitted.
  void emit(Block b) {
    page_.blocks.push_back(std::move(b));
    attachids(page_.blocks.size() - 1);
  }

  // Ends the block being gathered: it becomes a block of the page when it holds any text.
  void endblock() {
    // Inside a cell the text belongs to the cell; endcell collects it instead.
    if (incell_) return;
    std::vector<Run> runs = takeruns();
    // The target is reset even when nothing was gathered. A block with no text is dropped, with
    // its ids waiting for the next block.
    const Target target = std::exchange(target_, Target::None);
    if (runs.empty()) return;
    Block b;
    b.runs = std::move(runs);
    switch (target) {
    case Target::Heading:
      b.kind = Kind::Heading;
      b.level = level_;
      break;
    case Target::Item:
      b.kind = Kind::Item;
      b.level = level_;
      b.marker = marker_;
      b.list = list_;
      b.columns = columns_;
      break;
    default:
      break;
    }
    emit(std::move(b));
  }

  void endcell() {
    if (!incell_) return;
    incell_ = false;
    // The gathered runs go to the last cell of the last row, the one starttag opened.
    table_->rows.back().back().runs = takeruns();
  }

  void endtable() {
    endcell();
    Block b = std::move(*table_);
    table_.reset();
    // A table without rows is not emitted; its ids wait for the next block.
    if (!b.rows.empty()) emit(std::move(b));
  }

  void starttag(const Tag& t) {
    const std::string& n = t.name;
    const bool heading = n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6';
    const bool blockish =
        heading || isblock(n) || isone(n, {"ul", "ol", "li", "nav", "hr", "table"});
    // Block-level elements end the open block, or inside a cell become a line break in the cell.
    if (blockish && !incell_) endblock();
    if (blockish && incell_) linebreak();
    // An id marks the block its element begins, or else the one the element stands in.
    if (auto id = t.attribute("id")) pendingids_.push_back(*id);

    if (heading) {
      if (incell_) return;
      target_ = Target::Heading;
      // Levels are capped at 3: h5 gives level 3.
      level_ = std::min(n[1] - '0', 3);
    } else if (n == "p") {
      if (!incell_) target_ = Target::Paragraph;
    } else if (n == "ul" || n == "ol") {
      int start = 1;
      // atoi gives 0 for a start that is not a number. Each list gets an id of its own from
      // listcount_.
      if (auto s = t.attribute("start")) start = std::atoi(s->c_str());
      lists_.push_back({n == "ol", start, ++listcount_});
    } else if (n == "li") {
      if (incell_) return;
      target_ = Target::Item;
      // The level is the depth of open lists, at least 1; an li outside any list gets a fresh list
      // id of its own.
      level_ = std::max<int>(1, static_cast<int>(lists_.size()));
      list_ = lists_.empty() ? ++listcount_ : lists_.back().id;
      columns_ = navdepth_ > 0;
      if (!lists_.empty() && lists_.back().ordered)
        marker_ = std::to_string(lists_.back().next++) + ".";
      else
        marker_ = kBullet;
    } else if (n == "nav") {
      ++navdepth_;
    } else if (n == "hr") {
      if (!incell_) emit(blockof(Kind::Rule));
    } else if (n == "br") {
      linebreak();
    } else if (n == "table") {
      // A second table while one is open is not a new block; inner_ counts the open inner tables
      // until their end tags.
      if (table_) {
        ++inner_; // a table inside a cell shows as the cell's lines
        return;
      }
      table_ = blockof(Kind::Table);
    } else if (inner_ > 0 && isone(n, {"tr", "td", "th"})) {
      if (n == "tr") {
        linebreak();
      } else if (!atlinestart()) {
        pendingspace_ = true;
        spacestyle_ = {};
      }
    } else if (n == "tr") {
      if (!table_) return;
      endcell();
      table_->rows.emplace_back();
    } else if (n == "td" || n == "th") {
      if (!table_) return;
      endcell();
      // A cell before any tr gets a row made for it. A colspan that is not a number gives 0, then
      // clamped to 1.
      if (table_->rows.empty()) table_->rows.emplace_back();
      Cell c;
      c.header = n == "th";
      if (auto span = t.attribute("colspan")) c.span = std::clamp(std::atoi(span->c_str()), 1, 100);
      table_->rows.back().push_back(std::move(c));
      // Text gathered between the cells, such as white space between tags, is dropped.
      runs_.clear();
      inlines_.clear();
      pendingspace_ = false;
      incell_ = true;
    } else if (n == "img") {
      if (auto alt = t.attribute("alt")) text(*alt);
    } else {
      inlinetag(t);
    }
  }

  void inlinetag(const Tag& t) {
    const std::string& n = t.name;
    unsigned style = 0;
    std::string href;
    if (n == "b" || n == "strong") {
      style = kBold;
    } else if (n == "i" || n == "em" || n == "cite" || n == "var") {
      style = kItalic;
    } else if (n == "code" || n == "tt" || n == "samp") {
      style = kCode;
    } else if (n == "kbd") {
      style = kKey;
    } else if (n == "span") {
      // Padding with spaces matches "menu" only as a whole class: class="menu key" matches,
      // class="menubar" does not.
      const std::string classes = " " + t.attribute("class").value_or("") + " ";
      if (classes.find(" menu ") != std::string::npos) style = kBold;
    } else if (n == "a") {
      href = t.attribute("href").value_or("");
      if (auto name = t.attribute("name")) pendingids_.push_back(*name);
    } else {
      // An unknown element pushes nothing, so its end tag finds nothing to close. A span without
      // the class is still pushed, with no style, so its end tag closes it rather than an outer
      // span.
      return; // unknown: its text shows as the text around it
    }
    inlines_.push_back({n, style, std::move(href)});
  }

  void endtag(const std::string& n) {
    const bool heading = n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6';
    if (heading || isblock(n) || n == "li") {
      if (incell_)
        linebreak();
      else
        endblock();
    } else if (n == "ul" || n == "ol") {
      if (incell_) {
        linebreak();
      } else {
        endblock();
        if (!lists_.empty()) lists_.pop_back();
      }
    } else if (n == "nav") {
      endblock();
      if (navdepth_ > 0) --navdepth_;
    } else if (inner_ > 0 && isone(n, {"tr", "td", "th", "table"})) {
      // End tags of rows and cells inside an inner table change nothing; only its table end tag
      // counts down.
      if (n == "table") --inner_;
    } else if (n == "td" || n == "th" || n == "tr") {
      endcell();
    } else if (n == "table") {
      if (table_) endtable();
    } else {
      // Closes the innermost open inline element of that name, even past others opened after it:
      // "<b><i>x</b>" closes b and leaves i open. std::next(i).base() is the forward iterator to
      // the element i points at.
      for (auto i = inlines_.rbegin(); i != inlines_.rend(); ++i) {
        if (i->name == n) {
          inlines_.erase(std::next(i).base());
          break;
        }
      }
    }
  }

  Page page_;
  std::vector<Run> runs_;
  bool pendingspace_ = false;
  std::pair<unsigned, std::string> spacestyle_;
  Target target_ = Target::None;
  int level_ = 0;
  std::string marker_;
  int list_ = 0;
  bool columns_ = false;
  std::vector<List> lists_;
  int listcount_ = 0;
  int navdepth_ = 0;
  std::optional<Block> table_;
  bool incell_ = false;
  int inner_ = 0; // tables open inside a cell
  std::vector<Inline> inlines_;
  std::vector<std::string> pendingids_;
  bool inhead_ = false;
  bool intitle_ = false;
  std::string title_;
};

// Reads a tag from just after its "<" (and "/" of an end tag); i ends after its ">".
Tag readtag(std::string_view html, std::size_t& i, bool end) {
  Tag t;
  t.end = end;
  const std::size_t n = html.size();
  std::size_t j = i;
  // Names take letters, digits, '-' and ':' and are lowered; a stray '/' is skipped, so "<br/>"
  // reads as br.
  while (j < n && (isalnum(html[j]) || html[j] == '-' || html[j] == ':'))
    ++j;
  t.name = lowered(html.substr(i, j - i));
  while (j < n && html[j] != '>') {
    if (isspace(html[j]) || html[j] == '/') {
      ++j;
      continue;
    }
    const std::size_t k = j;
    while (j < n && !isspace(html[j]) && html[j] != '=' && html[j] != '>' &&
           !(html[j] == '/' && j + 1 < n && html[j + 1] == '>'))
      ++j;
    std::string key = lowered(html.substr(k, j - k));
    std::string value;
    while (j < n && isspace(html[j]))
      ++j;
    // An attribute without '=' is kept with an empty value.
    if (j < n && html[j] == '=') {
      ++j;
      while (j < n && isspace(html[j]))
        ++j;
      if (j < n && (html[j] == '"' || html[j] == '\'')) {
        const char quote = html[j++];
        // A quoted value runs to its closing quote even past a '>'; with no closing quote it runs
        // to the end of the input.
        const std::size_t close = std::min(html.find(quote, j), n);
        value = decoded(html.substr(j, close - j));
        j = std::min(close + 1, n);
      } else {
        const std::size_t v = j;
        while (j < n && !isspace(html[j]) && html[j] != '>')
          ++j;
        value = decoded(html.substr(v, j - v));
      }
    }
    if (!key.empty()) t.attributes.emplace_back(std::move(key), std::move(value));
  }
  // i ends just after the '>', or at the end of the input when no '>' follows.
  i = std::min(j + 1, n);
  return t;
}

// Where the raw text of a style or script element ends: at its end tag, in any letter case.
std::size_t rawend(std::string_view html, std::size_t from, std::string_view name) {
  const std::string close = "</" + std::string(name);
  for (std::size_t i = html.find("</", from); i != std::string_view::npos;
       i = html.find("</", i + 2)) {
    // The comparison lowers only the input, which works because name comes from readtag already
    // lowered. With no end tag the rest of the input is raw text and is skipped.
    if (lowered(html.substr(i, close.size())) == close) return i;
  }
  return html.size();
}

struct Named {
  std::string_view name;
  std::uint32_t code;
};

// Named entities the decoder knows, matched by exact, case-sensitive name: "AMP" is not one.
constexpr std::array<Named, 30> kNamed = {{
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},        {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0xA0},    {"deg", 0xB0},     {"sect", 0xA7},     {"times", 0xD7},   {"copy", 0xA9},
    {"reg", 0xAE},     {"trade", 0x2122}, {"hellip", 0x2026}, {"ndash", 0x2013}, {"mdash", 0x2014},
    {"laquo", 0xAB},   {"raquo", 0xBB},   {"lsquo", 0x2018},  {"rsquo", 0x2019}, {"ldquo", 0x201C},
    {"rdquo", 0x201D}, {"middot", 0xB7},  {"bull", 0x2022},   {"rarr", 0x2192},  {"larr", 0x2190},
    {"euro", 0x20AC},  {"para", 0xB6},    {"divide", 0xF7},   {"plusmn", 0xB1},  {"shy", 0xAD},
}};

} // namespace

std::string entity(std::string_view name) {
  std::uint32_t code = 0;
  // Numeric references take up to seven digits, so the code never overflows: "#x41" and "#65" both
  // give 'A'. A lone "#" or "#x" gives nothing.
  if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 7) return {};
    for (char c : digits) {
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) return {};
      code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
    }
    // Zero, values past U+10FFFF and surrogate halves give U+FFFD instead.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  } else {
    for (const Named& n : kNamed)
      if (n.name == name) code = n.code;
    // A name not in the table gives an empty string, which decoded takes as "not an entity".
    if (code == 0) return {};
  }
  std::string out;
  engine::utf8::append(out, static_cast<char32_t>(code));
  return out;
}

std::size_t Page::find(std::string_view id) const {
  // With a repeated id the first anchor wins.
  for (const auto& [name, block] : anchors)
    if (name == id) return block;
  return npos;
}

std::string Page::text() const {
  auto runtext = [](const std::vector<Run>& runs) {
    std::string out;
    for (const Run& r : runs) {
      std::string_view t = r.text;
      // Each break inside a run becomes '\n'.
      for (std::size_t i = t.find(kBreak); i != std::string_view::npos; i = t.find(kBreak)) {
        out.append(t.substr(0, i)).append(1, '\n');
        t.remove_prefix(i + kBreak.size());
      }
      out.append(t);
    }
    return out;
  };
  std::string out;
  for (const Block& b : blocks) {
    if (!out.empty()) out += '\n';
    // Blocks are separated by '\n'; an item starts with its marker and a space, "• text" or "3.
    // text".
    if (b.kind == Kind::Item) out += b.marker + ' ';
    out += runtext(b.runs);
    // Table rows list their cells separated by tabs, each row ending in '\n'.
    for (const auto& row : b.rows) {
      for (std::size_t c = 0; c < row.size(); ++c) {
        if (c > 0) out += '\t';
        out += runtext(row[c].runs);
      }
      out += '\n';
    }
  }
  return out;
}

Page parse(std::string_view html) {
  Builder builder;
  const std::size_t n = html.size();
  std::size_t i = 0;
  while (i < n) {
    if (html[i] != '<') {
      const std::size_t j = std::min(html.find('<', i), n);
      builder.text(html.substr(i, j - i));
      i = j;
      continue;
    }
    // A comment without "-->" hides the rest of the input.
    if (html.substr(i, 4) == "<!--") {
      const std::size_t close = html.find("-->", i + 4);
      i = close == std::string_view::npos ? n : close + 3;
    } else if (i + 1 < n && (html[i + 1] == '!' || html[i + 1] == '?')) {
      // "<!" and "<?" constructs are skipped to the next '>', or to the end when none follows.
      i = std::min(html.find('>', i), n - 1) + 1;
    } else if (i + 2 < n && html[i + 1] == '/' && isalpha(html[i + 2])) {
      i += 2;
      builder.tag(readtag(html, i, true));
    } else if (i + 1 < n && isalpha(html[i + 1])) {
      i += 1;
      Tag t = readtag(html, i, false);
      if (t.name == "style" || t.name == "script") {
        i = rawend(html, i, t.name);
        // The element's end tag is read on the next pass and passed on as an end tag that matches
        // nothing open.
        continue; // its end tag follows and changes nothing
      }
      builder.tag(t);
    } else {
      // A '<' that starts no tag, as in "a < b", is text.
      builder.text("<");
      ++i;
    }
  }
  return builder.finish();
}

} // namespace platform::helppage

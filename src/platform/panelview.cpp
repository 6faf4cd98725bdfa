// The panel view's geometry, scrolling and editing; its painting is in panelview_paint.cpp and
// its handling of the user's input in panelview_input.cpp.
#include "platform/panelview.h"

#include "platform/panelaccess.h"

#include "engine/memotext.h"
#include "platform/application.h"
#include "platform/panelviewdetail.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace platform {

using paneldetail::Char;
using paneldetail::eachchar;
using paneldetail::kLong;
using paneldetail::kMargin;
using paneldetail::kSegment;
using paneldetail::kStep;

// Checkpoints of one long line. Everything in it holds for the bytes before the place the last
// edit in the line touched; an edit cuts it back to there.
//
// Wrapped, a long line is cut into segments of kSegment bytes that wrap on their own (a row
// ends where a segment does): finding a row then costs one segment's bytes at most, wherever
// it lies in the line, at the price of a row that ends early once in every few thousand.
struct PanelView::LongLine {
  std::uint64_t line = 0;
  std::uint64_t start = 0; // the line's first byte
  std::uint64_t end = 0;   // before its break
  std::vector<double> xs;  // xs[k]: the x of byte start + k * kStep
  int wrapwidth = -1;
  std::map<std::uint64_t, std::vector<std::uint64_t>> segments; // segment -> starts of its rows
};
PanelView::PanelView(QWidget* parent) : QAbstractScrollArea(parent) {
  installpanelaccess();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setAttribute(Qt::WA_KeyCompression, false);
  setAcceptDrops(true);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setupfont();
  updatebars();
}

PanelView::~PanelView() = default;

// --- Lines, rows and x ------------------------------------------------------------------

std::uint64_t PanelView::linestart(std::uint64_t line) const {
  if (linesserial_ != text_.serial()) {
    lines_.fill(LineSlot{});
    linesserial_ = text_.serial();
  }
  LineSlot& slot = lines_[line % lines_.size()];
  if (slot.line == line) return slot.start;
  std::uint64_t start = 0;
  bool found = false;
  if (line > 0 && line < text_.linecount()) {
    // After the line before it: its LF, searched for a short way.
    const LineSlot& prev = lines_[(line - 1) % lines_.size()];
    if (prev.line == line - 1) {
      constexpr std::uint64_t kNear = 4096;
      std::uint64_t at = prev.start;
      for (const std::string_view piece :
           text_.blocks(prev.start, std::min(kNear, text_.size() - prev.start))) {
        if (const void* lf = std::memchr(piece.data(), '\n', piece.size())) {
          start = at + static_cast<std::uint64_t>(static_cast<const char*>(lf) - piece.data()) + 1;
          found = true;
          break;
        }
        at += piece.size();
      }
    }
  }
  if (!found) start = text_.linestart(line);
  slot = {line, start};
  return start;
}

std::uint64_t PanelView::lineof(std::uint64_t offset) const {
  // The line last asked for, or the one after it, is the usual answer.
  const std::uint64_t lines = text_.linecount();
  for (std::uint64_t line : {lastline_, lastline_ + 1}) {
    if (linesserial_ != text_.serial() || line >= lines) break;
    if (offset < linestart(line)) break;
    if (line + 1 == lines ? offset <= text_.size() : offset < linestart(line + 1)) {
      lastline_ = line;
      return line;
    }
  }
  lastline_ = text_.lineof(offset);
  return lastline_;
}

std::uint64_t PanelView::lineend(std::uint64_t line) const {
  if (line + 1 >= text_.linecount()) return text_.size();
  std::uint64_t end = linestart(line + 1) - 1; // the LF
  if (end > linestart(line) && text_.at(end - 1) == '\r') --end;
  return end;
}

double PanelView::xspan(std::uint64_t from, std::uint64_t to) const {
  if (to <= from) return 0;
  std::int64_t sum = 0;
  eachchar(text_, charceil(from), to, [&](const Char& c) {
    sum += fixedwidth(c);
    return true;
  });
  return static_cast<double>(sum) / 64;
}

PanelView::LongLine* PanelView::longline(std::uint64_t line) const {
  for (std::size_t k = 0; k < longlines_.size(); ++k) {
    if (longlines_[k]->line != line) continue;
    // The most recent first: a few long lines on screen are found at once.
    if (k > 0) std::swap(longlines_[k], longlines_[0]);
    return longlines_[0].get();
  }
  auto made = std::make_unique<LongLine>();
  made->line = line;
  made->start = linestart(line);
  made->end = lineend(line);
  made->xs.push_back(0);
  longlines_.insert(longlines_.begin(), std::move(made));
  if (longlines_.size() > 4) longlines_.pop_back();
  return longlines_[0].get();
}

void PanelView::dropcaches() {
  longlines_.clear();
}

// The caches of lines an edit left whole are kept, moved with the text; an edit inside one
// line cuts that line's checkpoints back to the edit.
void PanelView::followcaches(std::uint64_t pos, std::uint64_t removed, std::uint64_t added,
                             bool withinline) {
  if (!withinline) {
    longlines_.clear();
    return;
  }
  const std::int64_t delta = static_cast<std::int64_t>(added) - static_cast<std::int64_t>(removed);
  for (auto& ll : longlines_) {
    if (pos < ll->start) {
      ll->start += delta;
      ll->end += delta;
      for (auto& [segment, rows] : ll->segments)
        for (auto& r : rows)
          r += delta;
    } else if (pos <= ll->end) {
      ll->end += delta;
      // A character that ends at the edit may read differently now: the checkpoints and the
      // segments from its first byte on go.
      const std::uint64_t rel = pos - ll->start >= 3 ? pos - ll->start - 3 : 0;
      ll->xs.resize(
          std::max<std::uint64_t>(1, std::min<std::uint64_t>(ll->xs.size(), rel / kStep + 1)));
      // The segments from the edit's on wrap again.
      ll->segments.erase(ll->segments.lower_bound(rel / kSegment), ll->segments.end());
    }
  }
}

double PanelView::xinline(std::uint64_t line, std::uint64_t to) const {
  const std::uint64_t start = linestart(line);
  if (to - start < kLong) return xspan(start, to);
  LongLine* ll = longline(line);
  const std::uint64_t k = (to - start) / kStep;
  if (ll->xs.size() <= k) extendxs(*ll, k + 1);
  return ll->xs[k] + xspan(start + k * kStep, to);
}

void PanelView::extendxs(LongLine& ll, std::size_t count) const {
  // One pass over the bytes from the last checkpoint on.
  const std::uint64_t from = ll.start + (ll.xs.size() - 1) * kStep;
  const std::uint64_t to = std::min(ll.end, ll.start + (count - 1) * kStep);
  if (to <= from) return;
  // Advances are whole 64ths of a pixel: summed as integers, which is several times faster
  // than a chain of floating-point additions and gives the same figure.
  const double base = ll.xs.back();
  std::int64_t sum = 0;
  std::uint64_t next = from + kStep;
  eachchar(text_, charceil(from), to, [&](const Char& c) {
    for (; next <= c.pos; next += kStep)
      ll.xs.push_back(base + static_cast<double>(sum) / 64);
    sum += c.odd || c.code >= 0x80 ? fixedwidth(c) : fixed_[c.code];
    return true;
  });
  for (; next <= to; next += kStep)
    ll.xs.push_back(base + static_cast<double>(sum) / 64);
}

std::uint64_t PanelView::offsetatx(std::uint64_t from, std::uint64_t end, double x) const {
  double at = 0;
  std::uint64_t found = end;
  eachchar(text_, from, end, [&](const Char& c) {
    const double w = width(c);
    if (x < at + w / 2) {
      found = c.pos;
      return false;
    }
    at += w;
    return true;
  });
  return found;
}

std::uint64_t PanelView::lineoffsetatx(std::uint64_t line, double x) const {
  const std::uint64_t start = linestart(line);
  const std::uint64_t end = lineend(line);
  if (end - start < kLong) return offsetatx(start, end, x);
  LongLine* ll = longline(line);
  // Checkpoints as far as x, then the bytes after the last one before it.
  while (ll->xs.back() <= x && start + ll->xs.size() * kStep <= end)
    extendxs(*ll, ll->xs.size() + 64);
  const auto it = std::upper_bound(ll->xs.begin(), ll->xs.end(), x);
  const std::uint64_t k =
      it == ll->xs.begin() ? 0 : static_cast<std::uint64_t>(it - ll->xs.begin()) - 1;
  const std::uint64_t from = start + k * kStep;
  return offsetatx(charceil(from), charceil(std::min(end, from + 2 * kStep)), x - ll->xs[k]);
}

int PanelView::wrapwidth() const {
  return std::max(8, viewport()->width() - 2 * kMargin);
}

std::uint64_t PanelView::wrapend(std::uint64_t from, std::uint64_t end) const {
  const double width = wrapwidth();
  double x = 0;
  std::uint64_t over = end;
  bool first = true;
  eachchar(text_, from, end, [&](const Char& c) {
    x += this->width(c);
    if (x > width && c.code != ' ') {
      // A row holds one character at least.
      over = first ? c.pos + c.len : c.pos;
      return false;
    }
    first = false;
    return true;
  });
  if (over >= end) return end;
  // Break after the last space of the row; a word longer than the row is cut.
  for (std::uint64_t k = over; k > from + 1; --k)
    if (text_.at(k - 1) == ' ') return k;
  return over;
}

PanelView::Row PanelView::firstrow(std::uint64_t line) const {
  const std::uint64_t start = linestart(line);
  const std::uint64_t end = lineend(line);
  if (!wrap_) return {line, start, end, true};
  const std::uint64_t stop = end - start < kLong ? wrapend(start, end) : rowat(start).end;
  return {line, start, stop, stop == end};
}

PanelView::Row PanelView::rowat(std::uint64_t offset) const {
  offset = std::min(offset, text_.size());
  const std::uint64_t line = lineof(offset);
  const std::uint64_t start = linestart(line);
  const std::uint64_t end = lineend(line);
  if (!wrap_) return {line, start, end, true};
  offset = std::min(offset, end);
  if (end - start < kLong) {
    std::uint64_t at = start;
    for (;;) {
      const std::uint64_t stop = wrapend(at, end);
      if (offset < stop || stop == end) return {line, at, stop, stop == end};
      at = stop;
    }
  }
  LongLine* ll = longline(line);
  if (ll->wrapwidth != wrapwidth()) {
    ll->wrapwidth = wrapwidth();
    ll->segments.clear();
  }
  // A segment's cut moves on to the next character's start.
  const auto cut = [&](std::uint64_t k) { return charceil(std::min(end, start + k * kSegment)); };
  std::uint64_t segment = (offset - start) / kSegment;
  if (segment > 0 && offset < cut(segment)) --segment;
  const std::uint64_t from = cut(segment);
  const std::uint64_t to = cut(segment + 1);
  std::vector<std::uint64_t>& rows = ll->segments[segment];
  if (rows.empty()) {
    for (std::uint64_t at = from; at < to || rows.empty(); at = wrapend(at, to)) {
      rows.push_back(at);
      if (at >= to) break;
    }
  }
  const auto it = std::upper_bound(rows.begin(), rows.end(), offset);
  const std::size_t k = static_cast<std::size_t>(it - rows.begin()) - 1;
  const std::uint64_t stop = k + 1 < rows.size() ? rows[k + 1] : to;
  return {line, rows[k], stop, stop == end};
}

PanelView::Row PanelView::rowafter(const Row& row) const {
  if (!row.last) {
    if (row.end - linestart(row.line) >= kLong) return rowat(row.end);
    const std::uint64_t end = lineend(row.line);
    const std::uint64_t stop = wrapend(row.end, end);
    return {row.line, row.end, stop, stop == end};
  }
  if (row.line + 1 >= text_.linecount()) return row;
  return firstrow(row.line + 1);
}

PanelView::Row PanelView::rowbefore(const Row& row) const {
  if (row.start > linestart(row.line)) return rowat(row.start - 1);
  if (row.line == 0) return row;
  return rowat(lineend(row.line - 1));
}

// --- Scrolling ------------------------------------------------------------------------------

PanelView::Row PanelView::toprow() const {
  return rowat(topstart_);
}

int PanelView::visiblerows() const {
  return std::max(1, viewport()->height() / lineheight_);
}

PanelView::Row PanelView::lasttop() const {
  // The row from which the last row of the text stands at the bottom.
  Row limit = rowat(text_.size());
  for (int k = 1; k < visiblerows(); ++k) {
    const Row before = rowbefore(limit);
    if (before.start == limit.start) break;
    limit = before;
  }
  return limit;
}

void PanelView::settop(const Row& row) {
  const Row limit = lasttop();
  const Row& top = row.start > limit.start ? limit : row;
  topline_ = top.line;
  topstart_ = top.start;
  updatebars();
  viewport()->update();
}

void PanelView::scrollrows(std::int64_t rows) {
  Row row = toprow();
  for (; rows > 0; --rows) {
    const Row next = rowafter(row);
    if (next.start == row.start && next.line == row.line) break;
    row = next;
  }
  for (; rows < 0; ++rows) {
    const Row before = rowbefore(row);
    if (before.start == row.start) break;
    row = before;
  }
  settop(row);
}

void PanelView::widen(double x) {
  if (x <= widest_) return;
  widest_ = x;
  updatebars();
}

void PanelView::updatebars() {
  settingbars_ = true;
  QScrollBar* v = verticalScrollBar();
  const std::uint64_t lines = text_.linecount();
  const int rows = visiblerows();
  // The bar counts lines; with wrapping a line may take several rows, so the bar converges on
  // the truth as the view moves.
  const std::uint64_t maxline =
      wrap_ ? lasttop().line : (lines > static_cast<std::uint64_t>(rows) ? lines - rows : 0);
  maxline_ = maxline;
  const int span = static_cast<int>(std::min<std::uint64_t>(maxline, INT32_MAX));
  // Beyond an int's range the bar stands for a part of the lines in proportion.
  const auto tobar = [&](std::uint64_t line) {
    if (maxline <= INT32_MAX) return static_cast<int>(std::min(line, maxline));
    return static_cast<int>(static_cast<double>(line) / static_cast<double>(maxline) * span);
  };
  v->setRange(0, span);
  v->setPageStep(rows);
  v->setSingleStep(1);
  v->setValue(tobar(topline_));
  QScrollBar* h = horizontalScrollBar();
  if (wrap_) {
    h->setRange(0, 0);
    hscroll_ = 0;
  } else {
    const int view = viewport()->width() - 2 * kMargin;
    const int most = static_cast<int>(std::min<double>(widest_ + lineheight_, INT32_MAX / 2));
    h->setRange(0, std::max(0, most - view));
    h->setPageStep(std::max(1, view));
    h->setSingleStep(std::max(1, lineheight_));
    hscroll_ = std::min(hscroll_, h->maximum());
    h->setValue(hscroll_);
  }
  settingbars_ = false;
}

void PanelView::scrollContentsBy(int, int) {
  if (settingbars_) return;
  const int h = horizontalScrollBar()->value();
  if (h != hscroll_) {
    hscroll_ = h;
    viewport()->update();
  }
  const int v = verticalScrollBar()->value();
  const std::uint64_t lines = text_.linecount();
  const int span = verticalScrollBar()->maximum();
  std::uint64_t line = static_cast<std::uint64_t>(v);
  if (maxline_ > static_cast<std::uint64_t>(INT32_MAX) && span > 0)
    line =
        static_cast<std::uint64_t>(static_cast<double>(v) / span * static_cast<double>(maxline_));
  if (line != topline_ && line < lines) settop(firstrow(line));
}

void PanelView::ensurecaretvisible() {
  const Row row = rowat(caret_);
  if (row.start < topstart_) {
    settop(row);
  } else {
    Row candidate = row;
    for (int k = 1; k < visiblerows(); ++k) {
      const Row before = rowbefore(candidate);
      if (before.start <= topstart_ || before.start == candidate.start) {
        candidate = before;
        break;
      }
      candidate = before;
    }
    if (candidate.start > topstart_) settop(candidate);
  }
  if (!wrap_) {
    const double x = xinline(row.line, caret_);
    widen(x);
    const int view = viewport()->width() - 2 * kMargin;
    int h = hscroll_;
    if (x < h) h = static_cast<int>(std::max(0.0, x - view / 3.0));
    if (x > h + view - 2) h = static_cast<int>(x - view + view / 3.0);
    if (h != hscroll_) {
      hscroll_ = std::max(0, h);
      updatebars();
      hscroll_ = std::min(hscroll_, horizontalScrollBar()->maximum());
      horizontalScrollBar()->setValue(hscroll_);
      viewport()->update();
    }
  }
}

void PanelView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  for (auto& ll : longlines_)
    ll->wrapwidth = -1;
  // A larger view may show the whole end of the text from an earlier row: a text set while
  // the view had no size yet would otherwise stay scrolled to its last row.
  settop(toprow());
}

void PanelView::setwrap(bool wrap) {
  if (wrap != wrap_) {
    wrap_ = wrap;
    topstart_ = rowat(topstart_).start;
    hscroll_ = 0;
  }
  setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
  updatebars();
  viewport()->update();
}

void PanelView::setreadonly(bool readonly) {
  readonly_ = readonly;
  setAttribute(Qt::WA_InputMethodEnabled, !readonly);
  viewport()->update();
}

// --- Offsets and the caret ----------------------------------------------------------------

std::uint64_t PanelView::charfloor(std::uint64_t pos) const {
  if (pos == 0 || pos >= text_.size() || !engine::utf8::iscontinuation(text_.at(pos))) return pos;
  // Inside a well-formed sequence when its first byte, the nearest byte before that is not a
  // continuation byte, starts one that reaches pos.
  for (std::uint64_t k = 1; k <= 3 && k <= pos; ++k) {
    const unsigned char b = text_.at(pos - k);
    if (engine::utf8::iscontinuation(b)) continue;
    return charat(pos - k).len > k ? pos - k : pos;
  }
  return pos;
}

std::uint64_t PanelView::charceil(std::uint64_t pos) const {
  const std::uint64_t start = charfloor(pos);
  return start == pos ? pos : start + charat(start).len;
}

Char PanelView::charat(std::uint64_t pos) const {
  Char c;
  c.pos = pos;
  if (pos >= text_.size()) return c;
  unsigned char bytes[4] = {text_.at(pos), 0, 0, 0};
  c.code = bytes[0];
  if (bytes[0] < 0x80) return c;
  const std::uint64_t avail = std::min<std::uint64_t>(4, text_.size() - pos);
  for (std::uint64_t k = 1; k < avail; ++k)
    bytes[k] = text_.at(pos + k);
  c.len = static_cast<std::uint32_t>(engine::utf8::charlen(bytes, avail));
  c.odd = c.len == 1;
  c.code = engine::utf8::decode(bytes, c.len);
  return c;
}

std::uint64_t PanelView::snap(std::uint64_t offset) const {
  offset = charfloor(std::min(offset, text_.size()));
  if (offset > 0 && offset < text_.size() && text_.at(offset) == '\n' &&
      text_.at(offset - 1) == '\r')
    --offset;
  return offset;
}

std::uint64_t PanelView::nextpos(std::uint64_t offset) const {
  if (offset >= text_.size()) return text_.size();
  if (text_.at(offset) == '\r' && offset + 1 < text_.size() && text_.at(offset + 1) == '\n')
    return offset + 2;
  return offset + charat(offset).len;
}

std::uint64_t PanelView::prevpos(std::uint64_t offset) const {
  if (offset == 0) return 0;
  if (offset >= 2 && text_.at(offset - 1) == '\n' && text_.at(offset - 2) == '\r')
    return offset - 2;
  return charfloor(offset - 1);
}

std::uint64_t PanelView::nextword(std::uint64_t offset) const {
  const std::uint64_t line = lineof(offset);
  const std::uint64_t end = lineend(line);
  if (offset >= end) return line + 1 < text_.linecount() ? linestart(line + 1) : offset;
  const int kind = paneldetail::charclass(charat(offset));
  const auto skip = [&](int k) {
    eachchar(text_, offset, end, [&](const Char& c) {
      if (paneldetail::charclass(c) != k) return false;
      offset = c.pos + c.len;
      return true;
    });
  };
  if (kind != 0) skip(kind);
  skip(0);
  return std::min(offset, end);
}

std::uint64_t PanelView::prevword(std::uint64_t offset) const {
  const std::uint64_t line = lineof(offset);
  const std::uint64_t start = linestart(line);
  if (offset <= start) return line > 0 ? lineend(line - 1) : 0;
  // The character before a place, walked back one at a time.
  const auto before = [&](std::uint64_t at) { return charat(charfloor(at - 1)); };
  while (offset > start && paneldetail::charclass(before(offset)) == 0)
    offset = before(offset).pos;
  if (offset == start) return offset;
  const int kind = paneldetail::charclass(before(offset));
  while (offset > start && paneldetail::charclass(before(offset)) == kind)
    offset = before(offset).pos;
  return offset;
}

std::pair<std::uint64_t, std::uint64_t> PanelView::wordat(std::uint64_t offset) const {
  const std::uint64_t line = lineof(offset);
  const std::uint64_t start = linestart(line);
  const std::uint64_t end = lineend(line);
  if (start == end) return {start, start};
  // The character after the place, or before it at the line's end.
  const std::uint64_t at = charfloor(std::min(offset, end - 1));
  const Char here = charat(at);
  const int kind = paneldetail::charclass(here);
  std::uint64_t a = at, b = at + here.len;
  // A word is bounded by the line and by a change of kind; a long run is not walked beyond
  // what a person could mean by a word.
  constexpr std::uint64_t kMost = 4096;
  while (a > start && at - a < kMost) {
    const Char c = charat(charfloor(a - 1));
    if (paneldetail::charclass(c) != kind) break;
    a = c.pos;
  }
  eachchar(text_, b, std::min(end, at + kMost), [&](const Char& c) {
    if (paneldetail::charclass(c) != kind) return false;
    b = c.pos + c.len;
    return true;
  });
  return {a, std::min(b, end)};
}

void PanelView::select(std::uint64_t anchor, std::uint64_t caret) {
  anchor_ = snap(anchor);
  movecaret(caret, true);
}

void PanelView::movecaret(std::uint64_t to, bool keepanchor, bool keepx) {
  caret_ = snap(to);
  if (!keepanchor) anchor_ = caret_;
  if (!keepx) stickyx_ = -1;
  text_.breakmerge();
  ensurecaretvisible();
  restartblink();
  viewport()->update();
  updateMicroFocus();
  notifyaccesscaret(this);
  notifyaccessselection(this);
}

double PanelView::caretx() const {
  const Row row = rowat(caret_);
  return wrap_ ? xspan(row.start, caret_) : xinline(row.line, caret_);
}

QPoint PanelView::caretpoint(std::uint64_t offset) const {
  offset = snap(offset);
  const Row row = rowat(offset);
  const int rows = visiblerows() + 2;
  std::int64_t k = 0;
  bool found = false;
  if (row.start >= topstart_) {
    Row r = toprow();
    for (; k <= rows; ++k) {
      if (r.start == row.start) {
        found = true;
        break;
      }
      const Row next = rowafter(r);
      if (next.start == r.start && next.line == r.line) break;
      r = next;
    }
  } else {
    Row r = toprow();
    for (k = 0; k >= -rows; --k) {
      if (r.start == row.start) {
        found = true;
        break;
      }
      const Row before = rowbefore(r);
      if (before.start == r.start) break;
      r = before;
    }
  }
  if (!found) // far from the screen: one row a line
    k = static_cast<std::int64_t>(row.line) - static_cast<std::int64_t>(topline_);
  const double x = wrap_ ? xspan(row.start, offset) : xinline(row.line, offset) - hscroll_;
  const std::int64_t y = std::clamp<std::int64_t>(k * lineheight_, -(1 << 28), 1 << 28);
  return QPoint(static_cast<int>(std::floor(x)) + kMargin, static_cast<int>(y));
}

std::uint64_t PanelView::offsetat(QPoint point) const {
  Row row = toprow();
  for (int k = point.y() / lineheight_; k > 0; --k) {
    const Row next = rowafter(row);
    if (next.start == row.start && next.line == row.line) break;
    row = next;
  }
  if (point.y() < 0) {
    for (int k = (-point.y()) / lineheight_ + 1; k > 0; --k)
      row = rowbefore(row);
  }
  const double x = point.x() - kMargin;
  if (!wrap_) return lineoffsetatx(row.line, x + hscroll_);
  std::uint64_t end = row.end;
  // Past a wrapped row's end the caret stays on the row, before the space the row broke at.
  if (!row.last && end > row.start && text_.at(end - 1) == ' ') --end;
  return offsetatx(row.start, end, x);
}

} // namespace platform

// Painting the panel view: only the rows on screen, and of each row only the bytes inside the
// view, drawn a run at a time at x positions the view measured itself (so that what is drawn
// and where the caret and the mouse land agree, whatever the line's length).
#include "platform/panelview.h"
#include "platform/panelviewdetail.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimerEvent>
#include <cmath>

namespace platform {

using paneldetail::Char;
using paneldetail::eachchar;
using paneldetail::ismark;
using paneldetail::kMargin;

namespace {

// The font of the boxes of control characters: smaller than the text's, so that two hex
// digits fit the row.
QFont markfont(const QFont& text) {
  QFont f = text;
  if (f.pointSizeF() > 0)
    f.setPointSizeF(f.pointSizeF() * 0.7);
  else
    f.setPixelSize(std::max(6, f.pixelSize() * 7 / 10));
  return f;
}

} // namespace

void PanelView::setupfont() {
  // Each character is measured on its own and runs are drawn where those widths put them:
  // kerning would move glyphs away from the places the caret and the mouse are given.
  QFont f = font();
  f.setKerning(false);
  viewport()->setFont(f);
  const QFontMetricsF fm(f);
  const QFontMetricsF mm(markfont(f));
  const double mark = std::ceil(mm.horizontalAdvance(QStringLiteral("00")) + 4);
  markfixed_ = std::llround(mark * 64);
  widths_.clear();
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    // Every character has one width wherever it stands, so a tab is a blank of a fixed width
    // (the width of eight spaces) rather than a jump to the next tab stop. A byte from 0x80 on
    // stands here for an odd byte: a box.
    const Char c{0, 1, byte, byte >= 0x80};
    advances_[byte] = ismark(c)      ? mark
                      : byte == '\t' ? 8 * fm.horizontalAdvance(QLatin1Char(' '))
                                     : fm.horizontalAdvance(QLatin1Char(static_cast<char>(byte)));
    if (advances_[byte] <= 0) advances_[byte] = mark;
    fixed_[byte] = std::max<std::int64_t>(1, std::llround(advances_[byte] * 64));
    advances_[byte] = static_cast<double>(fixed_[byte]) / 64;
  }
  lineheight_ = std::max(1, static_cast<int>(std::ceil(fm.height())));
  ascent_ = static_cast<int>(std::ceil(fm.ascent()));
  dropcaches();
  widest_ = 0;
}

std::int64_t PanelView::fixedwidth(const Char& c) const {
  if (c.odd || c.code < 0x80) return fixed_[static_cast<unsigned char>(c.code)];
  if (ismark(c)) return markfixed_;
  const auto found = widths_.find(c.code);
  if (found != widths_.end()) return found->second;
  // Measured once per character and font. A character of no width of its own (a combining
  // mark, a joiner) keeps none: it stands on the character before it.
  const QFontMetricsF fm(viewport()->font());
  const double w = fm.horizontalAdvance(QString::fromUcs4(&c.code, 1));
  const std::int64_t fixed = std::max<std::int64_t>(0, std::llround(w * 64));
  widths_.emplace(c.code, fixed);
  return fixed;
}

double PanelView::width(const Char& c) const {
  return static_cast<double>(fixedwidth(c)) / 64;
}

void PanelView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    setupfont();
    resetview();
  }
}

void PanelView::drawmark(QPainter& p, double x, int y, const Char& c, bool selected) const {
  const double w = width(c);
  const auto byte = static_cast<unsigned char>(c.code);
  const QRectF box(x + 1, y + 2, w - 2, lineheight_ - 4);
  const QPalette& pal = palette();
  const QColor ink = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
  p.save();
  QColor faint = ink;
  faint.setAlphaF(0.55);
  p.setPen(QPen(faint, 1));
  p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
  p.setFont(markfont(viewport()->font()));
  p.setPen(ink);
  static const char* const kHex = "0123456789ABCDEF";
  QString code(2, u'0');
  code[0] = QLatin1Char(kHex[byte >> 4]);
  code[1] = QLatin1Char(kHex[byte & 15]);
  p.drawText(box, Qt::AlignCenter, code);
  p.restore();
}

void PanelView::paintrow(QPainter& p, const Row& row, int y, double xshift,
                         const QRect& clip) const {
  // The bytes of the row inside the view: with wrapping the whole row; without, only the part
  // between the view's edges, found through the line's checkpoints.
  std::uint64_t from = row.start;
  std::uint64_t to = row.end;
  double x = xshift;
  if (!wrap_) {
    const double left = std::max(0.0, clip.left() - xshift - 1);
    const double right = clip.right() - xshift + 1;
    from = lineoffsetatx(row.line, left);
    if (from > row.start) from = charfloor(from - 1);
    const std::uint64_t last = lineoffsetatx(row.line, right);
    to = std::min(row.end, last + charat(last).len);
    x = xshift + xinline(row.line, from);
  }
  const std::uint64_t sa = selfrom(), sb = selto();
  const QPalette& pal = palette();
  const bool focused = hasFocus();
  const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;

  // The selection's background first, breaks included: a selected break shows as a little room
  // after the line's end.
  if (sa < sb && sa <= to && sb >= from) {
    const std::uint64_t a = std::max(sa, from), b = std::min(sb, to);
    const double xa = x + xspan(from, a);
    double xb = xa + xspan(a, b);
    if (row.last && sb > row.end && row.line + 1 < text_.linecount()) xb += advances_[' '];
    p.fillRect(QRectF(xa, y, xb - xa, lineheight_), pal.brush(group, QPalette::Highlight));
  }

  const QColor ink = pal.color(group, QPalette::Text);
  const QColor selink = pal.color(group, QPalette::HighlightedText);
  // Runs of ordinary characters with one look are drawn together, each from the x the view
  // measured for its first character.
  QString run;
  double runx = x;
  bool runselected = false;
  const auto flush = [&] {
    if (run.isEmpty()) return;
    p.setPen(runselected ? selink : ink);
    p.drawText(QPointF(runx, y + ascent_), run);
    run.clear();
  };
  eachchar(text_, from, to, [&](const Char& c) {
    const bool selected = c.pos >= sa && c.pos < sb;
    if (ismark(c) || c.code == '\t') {
      flush();
      if (c.code != '\t') drawmark(p, x, y, c, selected);
      x += width(c);
      return true;
    }
    if (selected != runselected || run.size() >= 64) flush();
    if (run.isEmpty()) {
      runx = x;
      runselected = selected;
    }
    if (c.code < 0x10000) {
      run.append(QChar(static_cast<char16_t>(c.code)));
    } else {
      run.append(QChar(QChar::highSurrogate(c.code)));
      run.append(QChar(QChar::lowSurrogate(c.code)));
    }
    x += width(c);
    return true;
  });
  flush();
}

void PanelView::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  const QRect clip = event->rect().intersected(viewport()->rect());
  // QTextLayout and drawText do not clip to the painter's viewport on their own.
  p.setClipRect(clip);
  p.setFont(viewport()->font());
  const double xshift = wrap_ ? kMargin : kMargin - hscroll_;
  Row row = toprow();
  const int height = viewport()->height();
  for (int y = 0; y < height; y += lineheight_) {
    if (y + lineheight_ > clip.top() && y <= clip.bottom()) {
      paintrow(p, row, y, xshift, clip);
      if (!wrap_) {
        // The horizontal bar follows the widest line seen; long lines are estimated from their
        // checkpoints rather than measured to their end.
        const std::uint64_t len = row.end - row.start;
        const std::uint64_t part = std::min<std::uint64_t>(len, 64 * 1024);
        const double measured = xinline(row.line, row.start + part);
        widest_ = std::max(widest_, part == 0 ? 0.0 : measured / part * len);
      }
    }
    const Row next = rowafter(row);
    if (next.start == row.start && next.line == row.line) break;
    row = next;
  }

  const auto drawcaret = [&](std::uint64_t offset, const QColor& color) {
    const QPoint at = caretpoint(offset);
    if (at.y() + lineheight_ < 0 || at.y() > height) return;
    p.fillRect(QRect(at.x(), at.y(), 1, lineheight_), color);
  };
  if (!preedit_.isEmpty()) {
    // The text being composed stands at the caret, underlined, over what follows it.
    const QPoint at = caretpoint(caret_);
    const QFontMetricsF fm(viewport()->font());
    const double w = fm.horizontalAdvance(preedit_);
    p.fillRect(QRectF(at.x(), at.y(), w + 1, lineheight_), palette().brush(QPalette::Base));
    p.setPen(palette().color(QPalette::Text));
    p.drawText(QPointF(at.x(), at.y() + ascent_), preedit_);
    p.drawLine(QPointF(at.x(), at.y() + lineheight_ - 1),
               QPointF(at.x() + w, at.y() + lineheight_ - 1));
    const double cx = at.x() + fm.horizontalAdvance(preedit_.left(preeditcursor_));
    p.fillRect(QRectF(cx, at.y(), 1, lineheight_), palette().color(QPalette::Text));
  } else if (hasFocus() && caretshown_ && !readonly_) {
    drawcaret(caret_, palette().color(QPalette::Text));
  }
  if (dropcaret_ >= 0)
    drawcaret(static_cast<std::uint64_t>(dropcaret_), palette().color(QPalette::Text));
  if (!wrap_) updatebars();
}

void PanelView::restartblink() {
  caretshown_ = true;
  const int flash = QApplication::cursorFlashTime();
  if (hasFocus() && flash > 0)
    blink_.start(flash / 2, this);
  else
    blink_.stop();
}

void PanelView::timerEvent(QTimerEvent* event) {
  if (event->timerId() == blink_.timerId()) {
    caretshown_ = !caretshown_;
    viewport()->update();
    return;
  }
  if (event->timerId() == autoscroll_.timerId()) {
    // The mouse held beyond the view while selecting: the view runs on towards it.
    const QRect r = viewport()->rect();
    if (mousepos_.y() < r.top())
      scrollrows(-1);
    else if (mousepos_.y() > r.bottom())
      scrollrows(1);
    if (!wrap_ && (mousepos_.x() < r.left() || mousepos_.x() > r.right())) {
      QScrollBar* h = horizontalScrollBar();
      h->setValue(h->value() + (mousepos_.x() < r.left() ? -lineheight_ : lineheight_));
    }
    const QPoint inside(std::clamp(mousepos_.x(), r.left(), r.right()),
                        std::clamp(mousepos_.y(), r.top(), r.bottom()));
    caret_ = snap(offsetat(inside));
    viewport()->update();
    return;
  }
  QAbstractScrollArea::timerEvent(event);
}

} // namespace platform

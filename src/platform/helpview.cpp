/*
 * Lays out a parsed help page and draws it in a scroll area. Each relayout builds a Builder that
 * turns the page's blocks into QTextLayouts at page coordinates, together with shade, frame and
 * rule decorations, link rectangles and one rectangle per block; painting, hit testing and
 * scrolling then read only those lists. relayout clears the lists, rebuilds them and scrolls back
 * to top_, a block plus an offset, so that a new width or font keeps the reader's place. The
 * scroll bar's valueChanged updates top_ except while scrollto sets placing_. A link is followed
 * only when the left button goes down and comes up on the same href, and follow resolves it
 * against base_.
 */
#include "platform/helpview.h"

#include "platform/guard.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace platform {

using helppage::Block;
using helppage::Kind;
using helppage::Run;

namespace {

// a with t of b over it.
QColor mix(const QColor& a, const QColor& b, qreal t) {
  // Each channel moves t of the way from a to b, so t = 0.06 keeps 94% of a. fromRgbF's alpha
  // defaults to 1, so the result is opaque.
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

QFont scaled(QFont f, qreal factor) {
  // A font set in pixels has no point size (pointSizeF is not positive), so its pixel size is
  // scaled instead and rounded, never below 1: 13 px × 1.17 = 15.21 gives 15.
  if (f.pointSizeF() > 0)
    f.setPointSizeF(f.pointSizeF() * factor);
  else
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pixelSize() * factor))));
  return f;
}

// Lays the lines out at most width wide, each at least lineheight high with its text centred
// in it; returns the height.
qreal flow(QTextLayout& layout, qreal width, qreal lineheight) {
  // Each line's extra height is split above and below its text, rounded to whole pixels: a 15 px
  // line in a 23.2 px slot sits round(4.1) = 4 px down. With lineheight 0 the lines keep their
  // natural heights, as the table's measuring uses.
  layout.beginLayout();
  qreal y = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    const qreal h = std::max(line.height(), lineheight);
    line.setPosition(QPointF(0, std::round(y + (h - line.height()) / 2)));
    y += h;
  }
  layout.endLayout();
  return std::ceil(y);
}

// The rectangles, one per line, that the characters [from, from + length) take.
std::vector<QRectF> spanrects(const QTextLayout& layout, int from, int length) {
  std::vector<QRectF> out;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    // Clips the range to this line. Lines holding none of it are skipped. min and abs keep the
    // rectangle's width positive when right-to-left text puts b left of a. Rectangles are relative
    // to the layout, and the caller moves them onto the page.
    const int a = std::max(from, line.textStart());
    const int b = std::min(from + length, line.textStart() + line.textLength());
    if (a >= b) continue;
    const qreal x1 = line.cursorToX(a);
    const qreal x2 = line.cursorToX(b);
    out.emplace_back(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height());
  }
  return out;
}

} // namespace

// Turns the page's blocks into laid-out text and decorations for one width of the viewport.
class HelpView::Builder {
public:
  explicit Builder(HelpView& view) : v_(view) {
    // em_ is the body font's pixel size, at least 1. Every margin, indent and width below is a
    // multiple of it.
    body_ = v_.font();
    em_ = std::max(1, QFontInfo(body_).pixelSize());
    mono_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (body_.pointSizeF() > 0)
      mono_.setPointSizeF(body_.pointSizeF() * 0.92);
    else
      mono_.setPixelSize(std::max(1, static_cast<int>(std::lround(em_ * 0.92))));
    const QPalette& p = v_.palette();
    link_ = p.color(QPalette::Link);
    codeground_ = mix(p.color(QPalette::Base), p.color(QPalette::Text), 0.06);
    lineheight_ = 1.45 * em_;
    // The text column is the viewport less an em on each side, kept between 8 and 52 em: with em
    // 16 and a 1000 px viewport that is min(968, 832) = 832 wide at left floor(168 / 2) = 84. A
    // 100 px viewport still gets 128, starting at left 16 and running past the right edge.
    width_ = std::max<qreal>(em_ * 8, std::min<qreal>(v_.viewport()->width() - 2 * em_, 52 * em_));
    left_ = std::max<qreal>(em_, std::floor((v_.viewport()->width() - width_) / 2));
  }

  void build() {
    const std::vector<Block>& blocks = v_.page_.blocks;
    v_.blockrects_.assign(blocks.size(), QRectF());
    // Blocks are laid out in order, each returning its bottom. Every block writes its rectangle
    // into blockrects_ and its text, decorations and links straight into the view.
    qreal y = 1.5 * em_; // the page's top margin
    qreal margin = 0;    // the margin below the last block, which collapses with the next one
    for (std::size_t i = 0; i < blocks.size();) {
      const Block& b = blocks[i];
      const auto [top, bottom] = margins(i);
      // Margins collapse: neighbours lie the larger of the two margins apart, not their sum, so a
      // paragraph (1 em below) before an h2 (2.7 em above) leaves 2.7 em. For the first block
      // margin is 0 and its top is taken off again, so only the page's 1.5 em stands above it.
      y += std::max(top, margin) - (i == 0 ? top : 0);
      y = std::round(y);
      std::size_t next = i + 1;
      switch (b.kind) {
      case Kind::Heading:
        y = heading(i, y);
        break;
      case Kind::Paragraph:
        y = paragraph(i, left_, width_, y);
        break;
      case Kind::Item:
        if (b.columns) {
          // Consecutive two-column items of the same list are laid out together as one group. next
          // ends past the group, so the outer loop skips them.
          while (next < blocks.size() && blocks[next].kind == Kind::Item &&
                 blocks[next].list == b.list && blocks[next].columns)
            ++next;
          y = columns(i, next, y);
        } else {
          y = item(i, left_, width_, y);
        }
        break;
      case Kind::Table:
        y = table(i, y);
        break;
      case Kind::Rule:
        // A rule is a one pixel high filled strip across the column.
        v_.decorations_.push_back({QRectF(left_, y, width_, 1), Mark::Rule});
        v_.blockrects_[i] = QRectF(left_, y, width_, 1);
        y += 1;
        break;
      }
      // next - 1 is the last block placed, so a column group carries its last item's bottom
      // margin.
      margin = margins(next - 1).second;
      i = next;
    }
    v_.height_ = std::ceil(y + margin + 1.5 * em_);
  }

private:
  // The margins above and below block i, in pixels, as the page's style sets them.
  std::pair<qreal, qreal> margins(std::size_t i) const {
    const std::vector<Block>& blocks = v_.page_.blocks;
    const Block& b = blocks[i];
    switch (b.kind) {
    case Kind::Heading:
      // Each heading's margins are em multiples scaled by its font factor (2, 1.5, 1.17), so an
      // h1's top margin is 0.67 × 2 em.
      if (b.level == 1) return {0.67 * 2 * em_, 0.2 * 2 * em_};
      if (b.level == 2) return {1.8 * 1.5 * em_, 0.83 * 1.5 * em_};
      return {1.0 * 1.17 * em_, 0.3 * 1.17 * em_};
    case Kind::Item: {
      // A list keeps a line's space above and below; its items lie close.
      const bool first = i == 0 || blocks[i - 1].kind != Kind::Item;
      // A block counts as first or last by its neighbours' kind alone. Two different lists that
      // touch therefore get no space between them.
      const bool last = i + 1 == blocks.size() || blocks[i + 1].kind != Kind::Item;
      return {first ? em_ : 0.0, last ? em_ : 0.0};
    }
    case Kind::Table:
      return {0.6 * em_, 0.6 * em_};
    case Kind::Rule:
      return {0.5 * em_, 0.5 * em_};
    case Kind::Paragraph:
      break;
    }
    return {em_, em_};
  }

  QFont fontfor(unsigned style, const QFont& blockfont) const {
    QFont f = blockfont;
    // Code takes the fixed font, and when both fonts are in points it grows in proportion with the
    // block's font, so code in a heading is larger. It keeps the block's boldness.
    if (style & helppage::kCode) {
      f = mono_;
      if (blockfont.pointSizeF() > 0 && body_.pointSizeF() > 0)
        f.setPointSizeF(mono_.pointSizeF() * blockfont.pointSizeF() / body_.pointSizeF());
      f.setBold(blockfont.bold());
    }
    if (style & helppage::kKey) f = scaled(f, 0.95);
    if (style & helppage::kBold) f.setBold(true);
    if (style & helppage::kItalic) f.setItalic(true);
    return f;
  }

  // A layout of the runs in the block's font, with the ranges of its key caps and links.
  struct Source {
    std::unique_ptr<QTextLayout> layout;
    // Ranges are start and length in the layout's QString positions (UTF-16), not in the runs'
    // UTF-8 bytes.
    std::vector<std::pair<int, int>> keys;
    // Adjoining runs with one href are merged into a single range, so a partly bold link still
    // gives one rectangle per line.
    std::vector<std::pair<std::pair<int, int>, QString>> links;
  };
  Source source(const std::vector<Run>& runs, const QFont& blockfont) const {
    Source s;
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const Run& run : runs) {
      // Joins the runs into one string with one format range per styled or linked run. Plain runs
      // take the layout's font.
      QString t = QString::fromUtf8(run.text.data(), static_cast<qsizetype>(run.text.size()));
      const bool key = run.style & helppage::kKey;
      if (key) {
        // A key cap stays whole, with a little room inside its frame.
        t.replace(QLatin1Char(' '), QChar(0xA0));
        // Narrow no-break spaces pad the cap inside its frame, and no-break spaces keep multi-word
        // keys whole across wrapping.
        t = QChar(0x202F) + t + QChar(0x202F);
      }
      const int start = static_cast<int>(text.size());
      const int length = static_cast<int>(t.size());
      text += t;
      QTextCharFormat f;
      f.setFont(fontfor(run.style, blockfont));
      if (run.style & helppage::kCode) f.setBackground(codeground_);
      if (!run.href.empty()) {
        f.setForeground(link_);
        f.setFontUnderline(true);
        const QString href =
            QString::fromUtf8(run.href.data(), static_cast<qsizetype>(run.href.size()));
        if (!s.links.empty() && s.links.back().second == href &&
            s.links.back().first.first + s.links.back().first.second == start)
          s.links.back().first.second += length;
        else
          s.links.push_back({{start, length}, href});
      }
      if (key) s.keys.emplace_back(start, length);
      if (run.style != 0 || !run.href.empty()) formats.append({start, length, f});
    }
    s.layout = std::make_unique<QTextLayout>(text, blockfont, v_.viewport());
    s.layout->setFormats(formats);
    QTextOption option;
    // A word longer than the line is broken anywhere rather than left sticking out.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    s.layout->setTextOption(option);
    s.layout->setCacheEnabled(true);
    return s;
  }

  // Puts laid-out text at pos on the page.
  void place(Source&& s, QPointF pos) {
    // Needs a layout that flow has already broken into lines, because boundingRect and spanrects
    // read its lines. Link rectangles go to the view at once, and the layout's ownership moves
    // into texts_.
    Text t;
    t.pos = pos;
    t.bounds = s.layout->boundingRect().translated(pos);
    for (const auto& [from, length] : s.keys)
      for (const QRectF& r : spanrects(*s.layout, from, length))
        t.keys.push_back(r.translated(pos));
    for (const auto& [range, href] : s.links)
      for (const QRectF& r : spanrects(*s.layout, range.first, range.second))
        v_.links_.push_back({r.translated(pos), href});
    t.layout = std::move(s.layout);
    v_.texts_.push_back(std::move(t));
  }

  qreal heading(std::size_t i, qreal y) {
    const Block& b = v_.page_.blocks[i];
    // h1 is twice the body size, h2 1.5 times, anything else 1.17 times.
    const qreal factor = b.level == 1 ? 2.0 : b.level == 2 ? 1.5 : 1.17;
    QFont font = scaled(body_, factor);
    font.setBold(true);
    Source s = source(b.runs, font);
    const qreal h = flow(*s.layout, width_, 1.2 * em_ * factor);
    place(std::move(s), QPointF(left_, y));
    qreal bottom = y + h;
    if (b.level == 2) {
      // The page draws a rule under each section's heading.
      bottom = std::round(bottom + 0.15 * factor * em_);
      v_.decorations_.push_back({QRectF(left_, bottom, width_, 1), Mark::Rule});
      bottom += 1;
    }
    v_.blockrects_[i] = QRectF(left_, y, width_, bottom - y);
    return bottom;
  }

  qreal paragraph(std::size_t i, qreal x, qreal width, qreal y) {
    Source s = source(v_.page_.blocks[i].runs, body_);
    const qreal h = flow(*s.layout, width, lineheight_);
    place(std::move(s), QPointF(x, y));
    v_.blockrects_[i] = QRectF(x, y, width, h);
    return y + h;
  }

  // A list item: its marker in the indent before the text, on the text's first line.
  qreal item(std::size_t i, qreal x, qreal width, qreal y) {
    const Block& b = v_.page_.blocks[i];
    // 2.5 em per level of depth, at most half the width: level 2 with em 16 in 300 px gives
    // min(80, 150) = 80.
    const qreal indent = std::min(2.5 * em_ * b.level, width / 2);
    // paragraph records the text's rectangle. The rectangle written below replaces it to take in
    // the indent.
    const qreal bottom = paragraph(i, x + indent, width - indent, y);
    Source marker = source({Run{b.marker, 0, {}}}, body_);
    flow(*marker.layout, indent, lineheight_);
    const qreal w =
        marker.layout->lineCount() > 0 ? marker.layout->lineAt(0).naturalTextWidth() : 0;
    // The marker is set right-aligned, ending half an em before the text, at the same y as the
    // text's first line.
    place(std::move(marker), QPointF(std::round(x + indent - 0.5 * em_ - w), y));
    v_.blockrects_[i] = QRectF(x, y, width, bottom - y);
    return bottom;
  }

  // The items of a table of contents in two columns, down the first and then the second, where
  // the width leaves each column room; else one below the other.
  qreal columns(std::size_t from, std::size_t to, qreal y) {
    const qreal gap = 2 * em_;
    // Below 30 em two columns would be too narrow, so the items run one below the other.
    if (width_ < 30 * em_) {
      for (std::size_t i = from; i < to; ++i)
        y = item(i, left_, width_, y);
      return y;
    }
    const qreal w = std::floor((width_ - gap) / 2);
    // The first column takes the odd item: 5 items give 3 on the left and 2 on the right.
    const std::size_t half = from + (to - from + 1) / 2;
    qreal left = y;
    qreal right = y;
    for (std::size_t i = from; i < half; ++i)
      left = item(i, left_, w, left);
    for (std::size_t i = half; i < to; ++i)
      right = item(i, left_ + w + gap, w, right);
    return std::max(left, right);
  }

  qreal table(std::size_t i, qreal y) {
    const Block& b = v_.page_.blocks[i];
    const qreal padx = std::round(0.6 * em_);
    const qreal pady = std::round(0.25 * em_);
    std::size_t ncols = 0;
    for (const auto& row : b.rows) {
      std::size_t n = 0;
      for (const helppage::Cell& c : row)
        n += static_cast<std::size_t>(c.span);
      ncols = std::max(ncols, n);
    }
    // A table without cells takes no room and keeps a null rectangle, which placeat skips.
    if (ncols == 0) return y;

    // Each column as wide as its widest word at least and its longest line at most, sharing
    // what the width leaves between the two as a browser does.
    std::vector<std::vector<Source>> cells(b.rows.size());
    std::vector<qreal> least(ncols, 0);
    std::vector<qreal> most(ncols, 0);
    for (std::size_t r = 0; r < b.rows.size(); ++r) {
      std::size_t col = 0;
      for (const helppage::Cell& c : b.rows[r]) {
        QFont font = body_;
        if (c.header) font.setBold(true);
        Source s = source(c.runs, font);
        // Only single-column cells are measured. A spanning cell adds nothing to least or most and
        // fits into whatever its columns add up to.
        if (c.span == 1) {
          qreal wmin = 0;
          qreal wmax = 0;
          // Measured with breaks between words only: the widest word is the least width.
          const QTextOption wrapping = s.layout->textOption();
          QTextOption words = wrapping;
          words.setWrapMode(QTextOption::WordWrap);
          s.layout->setTextOption(words);
          // At width 1 with word wrapping each word gets a line of its own. At 1e6 no line breaks.
          // The text option is put back afterwards for the real layout.
          flow(*s.layout, 1, 0);
          for (int l = 0; l < s.layout->lineCount(); ++l)
            wmin = std::max(wmin, s.layout->lineAt(l).naturalTextWidth());
          flow(*s.layout, 1e6, 0);
          for (int l = 0; l < s.layout->lineCount(); ++l)
            wmax = std::max(wmax, s.layout->lineAt(l).naturalTextWidth());
          s.layout->setTextOption(wrapping);
          // Each width includes padding on both sides plus the cell's one pixel left border.
          least[col] = std::max(least[col], std::ceil(wmin) + 2 * padx + 1);
          most[col] = std::max(most[col], std::ceil(wmax) + 2 * padx + 1);
        }
        col += static_cast<std::size_t>(c.span);
        cells[r].push_back(std::move(s));
      }
    }
    qreal sumleast = 0;
    qreal summost = 0;
    for (std::size_t c = 0; c < ncols; ++c) {
      sumleast += least[c];
      summost += most[c];
    }
    std::vector<qreal> widths = most;
    const qreal room = width_ - 1; // the right border
    if (summost > room) {
      // Every column gets its least plus the same share of its slack. With room 500, least 100 +
      // 100 and most 400 + 300, share = 300 / 500 = 0.6, giving 280 and 220. When even the least
      // widths do not fit, share is 0 and the table runs past the column.
      const qreal share =
          summost > sumleast ? std::max<qreal>(0, room - sumleast) / (summost - sumleast) : 0;
      for (std::size_t c = 0; c < ncols; ++c)
        widths[c] = std::floor(least[c] + (most[c] - least[c]) * share);
    }
    // xs holds the column edges, so a cell spanning columns a to e is xs[e] − xs[a] wide.
    std::vector<qreal> xs(ncols + 1, left_);
    for (std::size_t c = 0; c < ncols; ++c)
      xs[c + 1] = xs[c] + widths[c];

    const qreal top = y;
    for (std::size_t r = 0; r < b.rows.size(); ++r) {
      qreal rowheight = 0;
      std::size_t col = 0;
      std::vector<std::pair<std::size_t, std::size_t>> spans;
      for (std::size_t c = 0; c < b.rows[r].size(); ++c) {
        // A span reaching past the last column is clipped to it.
        const std::size_t end = std::min(ncols, col + static_cast<std::size_t>(b.rows[r][c].span));
        const qreal w = xs[end] - xs[col] - 2 * padx - 1;
        rowheight =
            std::max(rowheight, flow(*cells[r][c].layout, std::max<qreal>(w, 1), lineheight_));
        spans.emplace_back(col, end);
        col = end;
      }
      // Each row is as tall as its tallest cell plus vertical padding and one border pixel.
      rowheight += 2 * pady + 1;
      for (std::size_t c = 0; c < b.rows[r].size(); ++c) {
        const auto [a, e] = spans[c];
        const QRectF box(xs[a], y, xs[e] - xs[a], rowheight);
        // The shade goes in before the frame, so the frame is painted over it.
        if (b.rows[r][c].header) v_.decorations_.push_back({box, Mark::Shade});
        v_.decorations_.push_back({box, Mark::Frame});
        place(std::move(cells[r][c]), QPointF(box.x() + padx + 1, y + pady + 1));
      }
      y += rowheight;
    }
    // The extra pixel right and below takes in the last column's and last row's border.
    v_.blockrects_[i] = QRectF(left_, top, xs[ncols] - left_ + 1, y + 1 - top);
    return y + 1;
  }

  HelpView& v_;
  QFont body_;
  QFont mono_;
  int em_;
  QColor link_;
  QColor codeground_;
  qreal lineheight_;
  // width_ and left_ give the text column's width and left edge on the page.
  qreal width_;
  qreal left_;
};

HelpView::HelpView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame); // the page fills its window
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  // Tracking lets mouseMoveEvent set the cursor and tooltip over links without a button held.
  viewport()->setMouseTracking(true);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    // Only a scroll by the reader records a new place. While scrollto clamps the value at the
    // page's end, top_ keeps the place asked for, so a later relayout aims at it again.
    if (!placing_) top_ = placeat(value);
  });
}

HelpView::~HelpView() = default;

bool HelpView::load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    sethtml({});
    return false;
  }
  const QByteArray html = file.readAll();
  // A resource path becomes a qrc URL (":/help/index.html" gives "qrc:/help/index.html"), and a
  // file path an absolute file URL.
  const QUrl base = path.startsWith(QLatin1Char(':'))
                        ? QUrl(QStringLiteral("qrc") + path)
                        : QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
  sethtml(std::string_view(html.constData(), static_cast<std::size_t>(html.size())), base);
  return true;
}

void HelpView::sethtml(std::string_view html, const QUrl& base) {
  page_ = helppage::parse(html);
  base_ = base;
  // A new page opens at its top.
  top_ = {helppage::npos, 0};
  relayout();
}

QString HelpView::text() const {
  return QString::fromStdString(page_.text());
}

bool HelpView::scrolltoanchor(const QString& id) {
  const std::size_t block = page_.find(id.toStdString());
  if (block == helppage::npos) return false;
  // A little room above the heading, as a reader likes to see where a section begins.
  scrollto({block, -std::round(0.5 * QFontInfo(font()).pixelSize())});
  return true;
}

void HelpView::scrolltotop() {
  scrollto({});
}

QRect HelpView::linkrect(const QString& href) const {
  for (const Link& l : links_)
    if (l.href == href) return l.rect.translated(0, -verticalScrollBar()->value()).toAlignedRect();
  return {};
}

QRect HelpView::anchorrect(const QString& id) const {
  const std::size_t block = page_.find(id.toStdString());
  // This also catches npos for an unknown id.
  if (block >= blockrects_.size()) return {};
  return blockrects_[block].translated(0, -verticalScrollBar()->value()).toAlignedRect();
}

void HelpView::relayout() {
  // The Builder only appends, so the old lists go first. build reassigns blockrects_ itself.
  texts_.clear();
  decorations_.clear();
  links_.clear();
  height_ = 0;
  Builder(*this).build();
  scrollto(top_);
}

void HelpView::scrollto(Place place) {
  top_ = place;
  qreal y = place.offset;
  if (place.block < blockrects_.size()) y += blockrects_[place.block].top();
  placing_ = true;
  QScrollBar* bar = verticalScrollBar();
  const int page = viewport()->height();
  // setValue clamps to this range, so a place near the end stands as near as the page allows.
  bar->setRange(0, std::max(0, static_cast<int>(height_) - page));
  bar->setPageStep(page);
  // One arrow key step is one line of text, 1.45 em.
  bar->setSingleStep(std::max(1, static_cast<int>(1.45 * QFontInfo(font()).pixelSize())));
  bar->setValue(static_cast<int>(std::lround(y)));
  placing_ = false;
  viewport()->update();
}

HelpView::Place HelpView::placeat(qreal y) const {
  // The last block that begins at or above y; above the first, the page's top.
  Place place{helppage::npos, y};
  for (std::size_t i = 0; i < blockrects_.size(); ++i) {
    // Null rectangles belong to blocks that took no space.
    if (blockrects_[i].isNull()) continue;
    if (blockrects_[i].top() > y) break;
    // The offset from that block's top lets the same reading place be found after a relayout moves
    // the block.
    place = {i, y - blockrects_[i].top()};
  }
  return place;
}

void HelpView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The column's width and left edge follow the viewport's width, and the scroll range its height,
  // so any resize rebuilds the layout.
  runguarded([&] { relayout(); });
}

void HelpView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // em_, the fonts and the colours all come from the font, palette and style, so each of these
  // changes rebuilds them.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
      event->type() == QEvent::StyleChange)
    runguarded([&] { relayout(); });
}

void HelpView::scrollContentsBy(int, int) {
  // The viewport's pixels are not shifted. paintEvent reads the scroll value and repaints
  // everything.
  viewport()->update();
}

void HelpView::paintEvent(QPaintEvent* event) {
  runguarded([&] {
    QPainter p(viewport());
    const qreal dy = verticalScrollBar()->value();
    p.translate(0, -dy);
    // After the translation everything is drawn in page coordinates, and visible is the exposed
    // area in the same terms, used to skip what lies outside it.
    const QRectF visible = QRectF(event->rect()).translated(0, dy);
    const QPalette& pal = palette();
    const QColor text = pal.color(QPalette::Text);
    const QColor base = pal.color(QPalette::Base);
    const QPen border(mix(base, text, 0.22), 0);
    const QPen rule(mix(base, text, 0.3), 0);
    for (const Decoration& d : decorations_) {
      if (!d.rect.adjusted(-1, -1, 1, 1).intersects(visible)) continue;
      switch (d.mark) {
      case Mark::Shade:
        p.fillRect(d.rect, mix(base, text, 0.07));
        break;
      case Mark::Frame:
        p.setPen(border);
        p.setBrush(Qt::NoBrush);
        // A zero-width pen draws a one pixel line. The half-pixel shift centres it on pixels, so a
        // cell's right and bottom lines fall on the next cell's left and top edges and neighbours
        // share one line.
        p.drawRect(d.rect.adjusted(0.5, 0.5, 0.5, 0.5));
        break;
      case Mark::Rule:
        p.fillRect(d.rect, rule.color());
        break;
      }
    }
    // Antialiasing is switched on only after the decorations, so rules and frames stay sharp while
    // key caps get smooth corners.
    p.setRenderHint(QPainter::Antialiasing);
    const QPen keyframe(mix(base, text, 0.4), 1);
    const QColor keyground = mix(base, text, 0.035);
    for (const Text& t : texts_) {
      if (!t.bounds.adjusted(-2, -2, 2, 2).intersects(visible)) continue;
      p.setPen(keyframe);
      p.setBrush(keyground);
      for (const QRectF& k : t.keys)
        p.drawRoundedRect(k.adjusted(0.5, 1.5, -0.5, -1.5), 3, 3);
      p.setPen(text);
      t.layout->draw(&p, t.pos);
    }
  });
}

void HelpView::keyPressEvent(QKeyEvent* event) {
  runguarded([&] {
    using A = QAbstractSlider::SliderAction;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    static constexpr struct {
      int key;
      A action;
    } kKeys[] = {
        {Qt::Key_Up, A::SliderSingleStepSub},   {Qt::Key_Down, A::SliderSingleStepAdd},
        {Qt::Key_PageUp, A::SliderPageStepSub}, {Qt::Key_PageDown, A::SliderPageStepAdd},
        {Qt::Key_Space, A::SliderPageStepAdd},  {Qt::Key_Home, A::SliderToMinimum},
        {Qt::Key_End, A::SliderToMaximum},
    };
    for (const auto& k : kKeys) {
      if (k.key != event->key()) continue;
      // Shift+Space pages back, as in a browser.
      const bool back = k.key == Qt::Key_Space && shift;
      verticalScrollBar()->triggerAction(back ? A::SliderPageStepSub : k.action);
      event->accept();
      return;
    }
    // Keys not in the table are ignored so they reach the parent. Modifiers other than Shift are
    // not checked.
    event->ignore();
  });
}

const HelpView::Link* HelpView::linkat(QPoint viewportpos) const {
  // Adding the scroll value turns viewport coordinates into the page coordinates that links_ uses.
  const QPointF at(viewportpos.x(), viewportpos.y() + verticalScrollBar()->value());
  for (const Link& l : links_)
    if (l.rect.contains(at)) return &l;
  return nullptr;
}

void HelpView::mouseMoveEvent(QMouseEvent* event) {
  runguarded([&] {
    const Link* l = linkat(event->position().toPoint());
    viewport()->setCursor(l ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Only links leaving the page get a tooltip. "#" links show none.
    viewport()->setToolTip(l && !l->href.startsWith(QLatin1Char('#')) ? l->href : QString());
  });
}

void HelpView::mousePressEvent(QMouseEvent* event) {
  runguarded([&] {
    const Link* l =
        event->button() == Qt::LeftButton ? linkat(event->position().toPoint()) : nullptr;
    // A press off any link clears pressed_, so a later release follows nothing.
    pressed_ = l ? l->href : QString();
  });
}

void HelpView::mouseReleaseEvent(QMouseEvent* event) {
  runguarded([&] {
    if (event->button() != Qt::LeftButton || pressed_.isEmpty()) return;
    const Link* l = linkat(event->position().toPoint());
    // pressed_ is cleared whether or not the release lands on the same link.
    const QString href = std::exchange(pressed_, QString());
    if (l && l->href == href) follow(href);
  });
}

void HelpView::follow(const QString& href) {
  const QUrl url = base_.resolved(QUrl(href));
  // A link resolving to the base's own scheme and path, such as "index.html#keys" against
  // qrc:/help/index.html, stays in the view. Without a fragment it goes to the top.
  const bool samepage = href.startsWith(QLatin1Char('#')) ||
                        (url.scheme() == base_.scheme() && url.path() == base_.path());
  if (samepage) {
    if (url.fragment().isEmpty())
      scrolltotop();
    else
      scrolltoanchor(url.fragment());
    return;
  }
  // The page built into the program has nothing the desktop could open beside it.
  if (url.scheme() == QLatin1String("qrc")) return;
  QDesktopServices::openUrl(url);
}

} // namespace platform

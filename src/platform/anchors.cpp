/*
 * Keeps each placed widget with its design rectangle and edges; apply recomputes every surviving
 * widget from that design rectangle through follow, so each resize starts from the design, never
 * from the previous resize.
 */
#include "anchors.h"

namespace anchors {

void TAnchors::place(QWidget* w, QRect rect, unsigned edges) {
  w->setGeometry(rect);
  std::erase_if(items_, [w](const Item& item) { return item.widget == w; });
  // Placing at left | top only drops any earlier record of w.
  if (edges != (left | top)) items_.push_back({w, rect, edges});
}

QRect TAnchors::follow(QRect rect, unsigned edges, QSize design, QSize size, QSize current) {
  const int dx = size.width() - design.width();
  const int dy = size.height() - design.height();
  if ((edges & left) && (edges & right)) {
    rect.setWidth(rect.width() + dx);
  } else {
    if (edges & right) rect.translate(dx, 0);
    // Design width 400, new 500: a right-anchored rectangle at x 300 moves to 400, keeping its
    // current width.
    rect.setWidth(current.width());
  }
  if ((edges & top) && (edges & bottom)) {
    rect.setHeight(rect.height() + dy);
  } else {
    if (edges & bottom) rect.translate(0, dy);
    rect.setHeight(current.height());
  }
  return rect;
}

void TAnchors::apply(QSize size) const {
  for (const Item& item : items_)
    if (item.widget)
      item.widget->setGeometry(follow(item.rect, item.edges, design_, size, item.widget->size()));
}

} // namespace anchors

#pragma once
// Controls placed at fixed pixels that follow their container's edges when it is resized: a
// control anchored to the right edge keeps its distance to that edge, one anchored to both the
// left and the right edge keeps both distances and so takes the width change; the same for top
// and bottom.
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace anchors {

enum Edge : unsigned { left = 1, top = 2, right = 4, bottom = 8 };

class TAnchors {
public:
  // design: the container's size at which the controls' rectangles are given.
  explicit TAnchors(QSize design) : design_(design) {}

  // Puts w at rect (at the design size) and remembers how it follows the container; placing a
  // control again replaces what was remembered of it.
  void place(QWidget* w, QRect rect, unsigned edges);
  // Where a control placed at rect with these edges goes at the container size. A control
  // that is not anchored to both edges of a direction keeps its current extent in it (a label
  // sized to its text stays so).
  static QRect follow(QRect rect, unsigned edges, QSize design, QSize size, QSize current);
  // Moves and sizes the controls for the container's new size. Controls anchored only to the
  // left and top edges never move here, so the program may move them itself.
  void apply(QSize size) const;

  QSize design() const { return design_; }
  // The container's size at which the controls are at their given rectangles, when it turns
  // out to differ from the one assumed at first (for instance by a window frame).
  void setdesign(QSize design) { design_ = design; }

private:
  struct Item {
    QPointer<QWidget> widget;
    QRect rect;
    unsigned edges;
  };
  QSize design_;
  std::vector<Item> items_;
};

} // namespace anchors

#pragma once
// A view of the help page (issue 16): shows a page in the small part of HTML that helppage.h
// reads, laid out as a clean page of its own with QTextLayout, one paragraph or table cell at a
// time, in the widget's font and palette. The text runs at most about 52 em wide, centred, and
// wraps to the window; the view scrolls by wheel and keys. A link to "#id" scrolls to that
// element; any other link opens through the desktop.
#include "platform/helppage.h"

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>
#include <QUrl>
#include <memory>
#include <string_view>
#include <vector>

class QTextLayout;

namespace platform {

class HelpView : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit HelpView(QWidget* parent = nullptr);
  ~HelpView() override;

  // Reads and shows the page of a file or resource path (":/help/index.html"); links that are
  // not the page's own resolve against it. False, showing nothing, when it cannot be read.
  bool load(const QString& path);
  // Shows a page given as text; links that are not the page's own resolve against base.
  void sethtml(std::string_view html, const QUrl& base = {});

  bool isempty() const { return page_.blocks.empty(); }
  const helppage::Page& page() const { return page_; }
  // The page's text as a reader sees it.
  QString text() const;

  // Scrolls so that the element of that id stands at the top, or as near as the page's end
  // allows; false (and no scrolling) when the page has no such id.
  bool scrolltoanchor(const QString& id);
  void scrolltotop();

  // Where the first link to href, or the block of that id, lies in the viewport's coordinates
  // (possibly outside it); empty when there is none. For tests and for a caller that points
  // the user at a place.
  QRect linkrect(const QString& href) const;
  QRect anchorrect(const QString& id) const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  // A paragraph, heading, marker or cell laid out at its place on the page.
  struct Text {
    std::unique_ptr<QTextLayout> layout;
    QPointF pos;
    QRectF bounds;
    std::vector<QRectF> keys; // key caps, framed before the text is drawn
  };
  enum class Mark { Shade, Frame, Rule };
  struct Decoration {
    QRectF rect;
    Mark mark;
  };
  struct Link {
    QRectF rect;
    QString href;
  };
  // Where the top of the viewport stands: in which block and how far below its top. Kept
  // across a new layout, so that a resize or a change of font leaves the reader in place. A
  // block of npos: offset is from the page's top.
  struct Place {
    std::size_t block = helppage::npos;
    qreal offset = 0;
  };
  class Builder;

  void relayout();
  void scrollto(Place place);
  Place placeat(qreal y) const;
  const Link* linkat(QPoint viewportpos) const;
  void follow(const QString& href);

  helppage::Page page_;
  QUrl base_;
  std::vector<Text> texts_;
  std::vector<Decoration> decorations_;
  std::vector<Link> links_;
  std::vector<QRectF> blockrects_; // per block of the page, in page coordinates
  qreal height_ = 0;
  Place top_;
  bool placing_ = false; // the view, not the reader, moves the scroll bar
  QString pressed_;      // the link under the mouse when its button went down
};

} // namespace platform

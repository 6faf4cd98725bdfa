#pragma once
// The view of a panel (issue 16): a scroll area of our own that shows an engine::BlockText and
// edits it as a person expects of a text box. It paints only the rows on screen, and of a long
// line only the part on screen: where a line runs long, the positions of its characters and
// the starts of its wrapped rows are kept as checkpoints, so that nothing ever walks a whole
// long line, nor the text from its start, for a key, a click or a paint.
//
// The text is UTF-8 (issue 17): a well-formed sequence is one character cell, and a byte that
// belongs to none (an odd byte, from a damaged file), NUL and the other control characters are
// a small box with their hex code, so that no byte is ever hidden. The caret, the selection and
// every cut the view makes stand between characters. A line ends at LF; the CR of a CR LF
// break is not shown.
#include "engine/blocktext.h"
#include "platform/panelaccesssource.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QMenu;
class QMimeData;

namespace platform {

namespace paneldetail {
struct Char;
}

class PanelView : public QAbstractScrollArea, public PanelAccessSource {
  Q_OBJECT
public:
  explicit PanelView(QWidget* parent = nullptr);
  ~PanelView() override;

  // The text, for reading. Changes go through the members below, which keep the view, the
  // caret and the change signal in step.
  const engine::BlockText& model() const { return text_; }

  // The caret and the other end of the selection; an offset between the CR and the LF of a
  // break stands at the end of its line, and offsets past the end stop there.
  std::uint64_t caret() const { return caret_; }
  std::uint64_t anchor() const { return anchor_; }
  std::uint64_t selfrom() const { return std::min(caret_, anchor_); }
  std::uint64_t selto() const { return std::max(caret_, anchor_); }
  void select(std::uint64_t anchor, std::uint64_t caret);

  // Edits made by the program. They are undo steps like the user's own (see BlockText), put
  // the caret after the new text, and raise changed() once.
  void replacerange(std::uint64_t pos, std::uint64_t len, std::string_view bytes);
  // The whole text; `record` false drops the history. The caret goes to the start.
  void assign(std::string_view bytes, bool record);
  // Appends at the end; a caret at the end follows the text, any other selection stays.
  void append(std::string_view bytes, bool record);
  // A loaded or built model in place of the text, at no cost: `record` keeps the old text as
  // one undo step (its blocks, not a copy); otherwise the old history goes. The caret goes to
  // the start.
  void setmodel(engine::BlockText text, bool record = false);
  // Exchanges the two views' texts with their histories: costs nothing; both raise changed().
  void swapmodel(PanelView& other);

  // The user's commands, as the context menu and the Edit menu give them.
  void copy();
  void cut();
  void paste();
  void undo();
  void redo();
  void erase(); // the selection's bytes, as Delete does
  void selectall();
  void clearundo() { text_.clearundo(); }
  // The context menu as the view would show it now, its commands enabled as they apply.
  std::unique_ptr<QMenu> contextmenu();

  void setwrap(bool wrap);
  bool wrap() const { return wrap_; }
  void setreadonly(bool readonly);
  bool readonly() const { return readonly_; }
  // A file dropped onto the view goes to filedropped() instead of being opened as text while
  // this answers true.
  void setfiledrops(std::function<bool()> takes) { takesfiles_ = std::move(takes); }

  // Where the caret stands before the byte at offset: the top of its row, in the viewport's
  // coordinates, and the row's height. Rows far from the screen are placed by their lines.
  QPoint caretpoint(std::uint64_t offset) const;
  int rowheight() const { return lineheight_; }

  // PanelAccessSource: what the accessibility layer asks.
  QWidget* accesswidget() override { return this; }
  const engine::BlockText& accesstext() const override { return text_; }
  bool accessreadonly() const override { return readonly_; }
  engine::Encoding accessencoding() const override { return engine::Encoding::utf8; }
  std::uint64_t accesscaret() const override { return caret_; }
  std::uint64_t accessanchor() const override { return anchor_; }
  void accessselect(std::uint64_t anchor, std::uint64_t caret) override { select(anchor, caret); }
  void accessreplace(std::uint64_t pos, std::uint64_t len, std::string_view bytes) override;
  QRect accessrect(std::uint64_t pos) const override;
  std::uint64_t accessoffsetat(QPoint point) const override;
  void accessshow(std::uint64_t pos, std::uint64_t len) override;

signals:
  void changed();       // the text changed (after the whole edit)
  void clicked();       // a button pressed and released inside the view, before mousereleased
  void mousereleased(); // a mouse button was released over the view
  void keyreleased();   // a key was released in the view
  void filedropped(const QString& path); // queued: runs once the drop is over

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void timerEvent(QTimerEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
  // A visual row: the bytes [start, end) of line `line`, shown from x 0 (wrap) or from the
  // line's own x 0 (no wrap: the view scrolls by pixels).
  struct Row {
    std::uint64_t line = 0;
    std::uint64_t start = 0; // offset in the text
    std::uint64_t end = 0;   // the row's last shown byte + 1 (a break is not shown)
    bool last = true;        // the line's last row
  };
  // Checkpoints of one long line: the x of every kStep-th byte (no wrap) and the starts of its
  // rows (wrap), found as far as they were needed and cut back by edits inside the line.
  struct LongLine;

  // Geometry of lines and rows.
  // Line starts, remembered for the lines the view worked with since the last edit: the
  // model finds a line inside its block by counting, which costs too much to repeat for every
  // row of every paint, while the next line's start is a short search from the last one's.
  std::uint64_t linestart(std::uint64_t line) const;
  void forgetlines() const { linesserial_ = ~std::uint64_t{0}; }
  std::uint64_t lineof(std::uint64_t offset) const;
  std::uint64_t lineend(std::uint64_t line) const; // before its break
  double advance(unsigned char byte) const { return advances_[byte]; }
  // A character's width, in 64ths of a pixel and in pixels. In the sums of x a character's
  // whole width belongs to its first byte, so that a place inside a character (a checkpoint, a
  // segment's cut) has the x of the character's end.
  std::int64_t fixedwidth(const paneldetail::Char& c) const;
  double width(const paneldetail::Char& c) const;
  // The x of the byte at `to` in its line (no wrap), or in its row (wrap: from `from`).
  double xspan(std::uint64_t from, std::uint64_t to) const;
  double xinline(std::uint64_t line, std::uint64_t to) const;
  // The offset in [from, end] nearest x measured from `from`.
  std::uint64_t offsetatx(std::uint64_t from, std::uint64_t end, double x) const;
  std::uint64_t lineoffsetatx(std::uint64_t line, double x) const;
  // The rows of a line (wrap): the row holding offset, the next and the previous row.
  Row rowat(std::uint64_t offset) const;
  Row rowafter(const Row& row) const;  // row.last: the first row of the next line
  Row rowbefore(const Row& row) const; // the first row of the text: itself
  Row firstrow(std::uint64_t line) const;
  std::uint64_t wrapend(std::uint64_t from, std::uint64_t lineend) const;
  LongLine* longline(std::uint64_t line) const;
  void dropcaches();
  void followcaches(std::uint64_t pos, std::uint64_t removed, std::uint64_t added, bool withinline);
  // Checkpoints of a long line up to `count` of them (as far as the line goes).
  void extendxs(LongLine& ll, std::size_t count) const;
  int wrapwidth() const;

  // Scrolling: the first row shown.
  Row toprow() const;
  Row lasttop() const;
  void settop(const Row& row);
  void scrollrows(std::int64_t rows);
  int visiblerows() const;
  void ensurecaretvisible();
  void updatebars();
  void widen(double x);

  // Characters near a place, read through the model a byte at a time: the start of the
  // character that holds pos, the first start at or after pos, and the character at a start.
  std::uint64_t charfloor(std::uint64_t pos) const;
  std::uint64_t charceil(std::uint64_t pos) const;
  paneldetail::Char charat(std::uint64_t pos) const;

  // Offsets and the caret.
  std::uint64_t snap(std::uint64_t offset) const; // out of a character and a CR LF break
  std::uint64_t nextpos(std::uint64_t offset) const;
  std::uint64_t prevpos(std::uint64_t offset) const;
  std::uint64_t nextword(std::uint64_t offset) const;
  std::uint64_t prevword(std::uint64_t offset) const;
  std::pair<std::uint64_t, std::uint64_t> wordat(std::uint64_t offset) const;
  std::uint64_t offsetat(QPoint viewportpoint) const;
  void movecaret(std::uint64_t to, bool keepanchor, bool keepx = false);
  void afterstep(std::optional<engine::BlockText::Range> range);
  void totop();
  double caretx() const;
  void restartblink();

  // Editing as the user edits: capacity check, read-only rule, undo merging, change signal.
  bool userreplace(std::uint64_t pos, std::uint64_t len, std::string_view bytes,
                   bool typing = false);
  bool overfills(std::uint64_t removed, std::uint64_t added) const;
  void afteredit(std::uint64_t pos, std::uint64_t removed, std::uint64_t added);
  void announce();
  void resetview();
  std::string selectedbytes() const;
  QMimeData* mimeforselection() const;
  void insertmime(const QMimeData* data, std::uint64_t at);
  QString droppedfile(const QMimeData* data) const;
  void startdrag();
  bool handleshortcut(QKeyEvent* event);
  bool movekey(QKeyEvent* event);

  // Painting (panelview_paint.cpp).
  void setupfont();
  void paintrow(QPainter& p, const Row& row, int y, double xshift, const QRect& clip) const;
  void drawmark(QPainter& p, double x, int y, const paneldetail::Char& c, bool selected) const;

  engine::BlockText text_;
  std::uint64_t caret_ = 0;
  std::uint64_t anchor_ = 0;
  std::uint64_t announcedsize_ = 0; // the size screen readers were last told of
  double stickyx_ = -1;             // Up and Down keep the caret's x
  bool wrap_ = true;
  bool readonly_ = false;

  // The top row: its line and the row's first byte; the horizontal scroll in pixels.
  std::uint64_t topline_ = 0;
  std::uint64_t topstart_ = 0;
  int hscroll_ = 0;
  std::uint64_t maxline_ = 0; // the line the vertical bar's end stands for
  double widest_ = 0;         // the widest line seen since the text was set, for the horizontal bar
  bool settingbars_ = false;

  // Font metrics: of ASCII and of an odd byte (a box) per byte, of other characters as met.
  std::array<double, 256> advances_{};
  std::array<std::int64_t, 256> fixed_{}; // the same in 64ths of a pixel
  std::int64_t markfixed_ = 64;           // a box with a hex code
  mutable std::unordered_map<char32_t, std::int64_t> widths_;
  int lineheight_ = 1;
  int ascent_ = 1;

  mutable std::vector<std::unique_ptr<LongLine>> longlines_;
  struct LineSlot {
    std::uint64_t line = ~std::uint64_t{0};
    std::uint64_t start = 0;
  };
  mutable std::array<LineSlot, 256> lines_{};
  mutable std::uint64_t linesserial_ = ~std::uint64_t{0};
  mutable std::uint64_t lastline_ = 0;

  // The caret's blinking and the mouse.
  QBasicTimer blink_;
  bool caretshown_ = true;
  QBasicTimer autoscroll_;
  QPoint mousepos_;
  bool pressed_ = false;
  bool selecting_ = false; // a press that selects, as opposed to one that may start a drag
  bool dragpending_ = false;
  bool wordselect_ = false; // a double click's drag selects whole words
  std::pair<std::uint64_t, std::uint64_t> wordanchor_{};
  QPoint pressat_;
  bool dragging_ = false;    // a drag started here is running
  bool droppedhere_ = false; // ... and was dropped back into this view
  std::int64_t dropcaret_ = -1;

  // Input methods: the text being composed, shown at the caret.
  QString preedit_;
  int preeditcursor_ = 0;

  std::function<bool()> takesfiles_;
};

} // namespace platform

// The user's input to the panel view: keys, the mouse, the context menu, drags and drops, and
// input methods. Every handler runs through the error wrapper: no exception reaches Qt.
#include "platform/guard.h"
#include "platform/paneltext.h"
#include "platform/panelview.h"
#include "platform/panelviewdetail.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QUrl>
#include <QWheelEvent>

namespace platform {

namespace {

// The keys the view takes before the window's shortcuts: the editing keys and plain typing.
bool editingkey(QKeyEvent* e) {
  // The editing keys as standard key sequences, so each one is matched against whatever binding
  // the platform gives it and not against one fixed key combination.
  static const QKeySequence::StandardKey kKeys[] = {
      QKeySequence::Copy,
      QKeySequence::Paste,
      QKeySequence::Cut,
      QKeySequence::Redo,
      QKeySequence::Undo,
      QKeySequence::MoveToNextChar,
      QKeySequence::MoveToPreviousChar,
      QKeySequence::MoveToNextWord,
      QKeySequence::MoveToPreviousWord,
      QKeySequence::MoveToNextLine,
      QKeySequence::MoveToPreviousLine,
      QKeySequence::MoveToNextPage,
      QKeySequence::MoveToPreviousPage,
      QKeySequence::MoveToStartOfLine,
      QKeySequence::MoveToEndOfLine,
      QKeySequence::MoveToStartOfDocument,
      QKeySequence::MoveToEndOfDocument,
      QKeySequence::SelectNextChar,
      QKeySequence::SelectPreviousChar,
      QKeySequence::SelectNextWord,
      QKeySequence::SelectPreviousWord,
      QKeySequence::SelectNextLine,
      QKeySequence::SelectPreviousLine,
      QKeySequence::SelectNextPage,
      QKeySequence::SelectPreviousPage,
      QKeySequence::SelectStartOfLine,
      QKeySequence::SelectEndOfLine,
      QKeySequence::SelectStartOfDocument,
      QKeySequence::SelectEndOfDocument,
      QKeySequence::DeleteStartOfWord,
      QKeySequence::DeleteEndOfWord,
      QKeySequence::SelectAll,
      QKeySequence::Delete,
      QKeySequence::InsertParagraphSeparator,
      QKeySequence::InsertLineSeparator,
      QKeySequence::Backspace,
  };
  // A match on any of the standard keys claims the key, whatever modifiers its platform binding
  // uses.
  for (const auto key : kKeys)
    if (e->matches(key)) return true;
  const QString t = e->text();
  // Alt with a letter opens a menu of the window.
  const bool plain = !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
  // Only a printable first character counts as typing: control characters below the space and the
  // delete character (0x7f) are left to the window, as is any key with Ctrl, Alt or Meta held.
  return plain && !t.isEmpty() && t[0] >= u' ' && t[0] != u'\x7f';
}

} // namespace

// Returns a new QMimeData holding plain text only; the caller takes ownership of it.
QMimeData* PanelView::mimeforselection() const {
  auto data = std::make_unique<QMimeData>();
  // The characters as the panel holds them (an odd byte as its Windows-1252 character), a
  // break as one line feed.
  data->setText(toqtlines(selectedbytes()));
  // Held in the unique_ptr until here, so the object is freed if setText throws.
  return data.release(); // the clipboard or the drag owns it
}

// Does nothing on a null object, a payload without text or a read-only view.
void PanelView::insertmime(const QMimeData* data, std::uint64_t at) {
  if (!data || !data->hasText() || readonly_) return;
  const std::string bytes = fromqtlines(data->text());
  // paste passes selfrom(), so a paste replaces the selection; a middle click has already
  // collapsed the selection with movecaret, so its text goes in at the clicked offset without
  // removing anything.
  if (caret_ != anchor_ && at == selfrom())
    userreplace(selfrom(), selto() - selfrom(), bytes);
  else
    userreplace(at, 0, bytes);
}

// Returns the first local file among the URLs, and only while a takesfiles_ callback is set and
// returns true; an empty string means the drop is handled as text, and URLs that are not local
// files are skipped.
QString PanelView::droppedfile(const QMimeData* data) const {
  if (!data || !data->hasUrls() || !takesfiles_ || !takesfiles_()) return QString();
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return QString();
}

// Accepting ShortcutOverride makes Qt deliver the key to keyPressEvent instead of firing a window
// action bound to the same key.
bool PanelView::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (editingkey(key)) {
      key->accept();
      return true;
    }
  }
  // Every other event, and any key that is not an editing key, takes the scroll area's usual path.
  return QAbstractScrollArea::event(event);
}

// The blink restarts and the viewport repaints, so the caret shows again as soon as focus returns.
void PanelView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  restartblink();
  viewport()->update();
}

// The blink timer stops and the viewport repaints to reflect the lost focus.
void PanelView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  blink_.stop();
  viewport()->update();
}

// --- Keys ---------------------------------------------------------------------------------

bool PanelView::handleshortcut(QKeyEvent* e) {
  // Returns true whenever a command key matched, even if the command did nothing (Copy with no
  // selection), so that key is never taken as typing.
  if (e->matches(QKeySequence::Copy)) {
    copy();
  } else if (e->matches(QKeySequence::Cut)) {
    cut();
  } else if (e->matches(QKeySequence::Paste)) {
    paste();
  } else if (e->matches(QKeySequence::Undo)) {
    undo();
  } else if (e->matches(QKeySequence::Redo)) {
    redo();
  } else if (e->matches(QKeySequence::SelectAll)) {
    selectall();
  } else if (e->matches(QKeySequence::DeleteStartOfWord)) {
    // With a selection, the word key erases the selection; otherwise it removes the span from
    // prevword(caret_) up to the caret.
    if (caret_ != anchor_)
      erase();
    else
      userreplace(prevword(caret_), caret_ - prevword(caret_), {});
  } else if (e->matches(QKeySequence::DeleteEndOfWord)) {
    if (caret_ != anchor_)
      erase();
    else
      userreplace(caret_, nextword(caret_) - caret_, {});
  } else {
    // No command matched: keyPressEvent tries the movement keys next.
    return false;
  }
  return true;
}

// Computes the target offset for a movement key and hands it to movecaret; with Shift held the
// selection is extended instead of collapsed.
bool PanelView::movekey(QKeyEvent* e) {
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  const int key = e->key();
  // On a wrapped row that is not the line's last, End stops before the space the row was broken
  // at, so the caret stays on that row; Home always goes to the row's start.
  const auto lineorrow = [&](bool end) {
    const Row row = rowat(caret_);
    if (!end) return row.start;
    if (!row.last && row.end > row.start && text_.at(row.end - 1) == ' ') return row.end - 1;
    return row.end;
  };
  // Up and Down by rows, keeping the caret's x as it was before the first of them.
  const auto vertical = [&](std::int64_t rows) {
    // A negative stickyx_ means no x is remembered yet; replacerange sets it back to -1 after
    // every edit.
    if (stickyx_ < 0) stickyx_ = caretx();
    Row row = rowat(caret_);
    bool moved = false;
    // Steps one row at a time toward zero, so a page of 19 rows makes 19 calls to rowafter or
    // rowbefore.
    for (std::int64_t k = rows; k != 0; k += rows > 0 ? -1 : 1) {
      const Row next = rows > 0 ? rowafter(row) : rowbefore(row);
      // At the first or last row the neighbour comes back as the same row, which ends the walk
      // early.
      if (next.start == row.start && next.line == row.line) break;
      row = next;
      moved = true;
    }
    if (!moved) {
      // Page keys go on to the text's ends; the arrows stay.
      if (std::abs(rows) > 1) return rows > 0 ? text_.size() : std::uint64_t{0};
      // An arrow key on the first or last row leaves the caret where it is.
      return caret_;
    }
    // The same trim of the wrap space as End, so a vertical move cannot land beyond a row's last
    // visible character.
    std::uint64_t end = row.end;
    if (!row.last && end > row.start && text_.at(end - 1) == ' ') --end;
    // Without wrapping each row is a whole line, so the x is looked up along the line and the
    // trimmed end is not used.
    if (!wrap_) return lineoffsetatx(row.line, stickyx_);
    return offsetatx(row.start, end, stickyx_);
  };
  std::uint64_t to = caret_;
  bool keepx = false;
  // Left or Right without Shift on a selection goes to the selection's edge: with 3..8 selected,
  // Left moves to 3 and Right to 8.
  const bool collapse = !shift && caret_ != anchor_;
  switch (key) {
  case Qt::Key_Left:
    to = ctrl ? prevword(caret_) : (collapse ? selfrom() : prevpos(caret_));
    break;
  case Qt::Key_Right:
    to = ctrl ? nextword(caret_) : (collapse ? selto() : nextpos(caret_));
    break;
  case Qt::Key_Up:
    to = vertical(-1);
    keepx = true;
    break;
  case Qt::Key_Down:
    to = vertical(1);
    keepx = true;
    break;
  case Qt::Key_PageUp:
  case Qt::Key_PageDown: {
    // A page is the visible rows less one, so one row stays on screen across the jump; 20 visible
    // rows give a page of 19, and at least 1.
    const std::int64_t page = std::max(1, visiblerows() - 1);
    const std::int64_t rows = key == Qt::Key_PageDown ? page : -page;
    to = vertical(rows);
    keepx = true;
    // The view scrolls by the same number of rows, so the caret keeps its place on screen.
    scrollrows(rows);
    break;
  }
  case Qt::Key_Home:
    to = ctrl ? 0 : lineorrow(false);
    break;
  case Qt::Key_End:
    to = ctrl ? text_.size() : lineorrow(true);
    break;
  default:
    return false;
  }
  // Checked after the switch: a movement key with Alt or Meta is not moved on, and the key goes
  // back unhandled.
  if (e->modifiers() & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier))
    return false;
  // keepx is true only for vertical moves, so the remembered x outlives Up, Down and the page
  // keys.
  movecaret(to, shift, keepx);
  return true;
}

// Tries, in order, the command keys, the movement keys, Enter, Backspace, Delete and plain typing;
// any exception is caught by runguarded.
void PanelView::keyPressEvent(QKeyEvent* e) {
  runguarded([&] {
    if (handleshortcut(e) || movekey(e)) {
      e->accept();
      return;
    }
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Shift+Enter too: a panel knows one kind of line break.
      if (!(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        // The panel's line break is the two bytes CR LF, replacing any selection.
        userreplace(selfrom(), selto() - selfrom(), "\r\n");
        e->accept();
        return;
      }
    }
    // The length is the caret minus prevpos, so whatever prevpos counts as one position is removed
    // whole; typing is true so repeated deletions can merge into one undo step, and the key is
    // accepted even at offset 0.
    if (key == Qt::Key_Backspace && !(e->modifiers() & ~Qt::ShiftModifier)) {
      if (caret_ != anchor_)
        erase();
      else if (caret_ > 0)
        userreplace(prevpos(caret_), caret_ - prevpos(caret_), {}, true);
      e->accept();
      return;
    }
    if (e->matches(QKeySequence::Delete)) {
      if (caret_ != anchor_)
        erase();
      else if (caret_ < text_.size())
        userreplace(caret_, nextpos(caret_) - caret_, {}, true);
      e->accept();
      return;
    }
    const QString typed = e->text();
    // Text produced with Ctrl, Alt or Meta held is not inserted; it falls through to ignore so the
    // window can use it.
    const bool command =
        e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!typed.isEmpty() && !command && typed[0] >= u' ' && typed[0] != u'\x7f') {
      // typing is true, so consecutive typed characters can merge into one undo step.
      userreplace(selfrom(), selto() - selfrom(), fromqtlines(typed), true);
      e->accept();
      return;
    }
    // An ignored key propagates to the parent widget.
    e->ignore();
  });
}

// The signal is raised on every key release, after the base class has handled it.
void PanelView::keyReleaseEvent(QKeyEvent* e) {
  QAbstractScrollArea::keyReleaseEvent(e);
  emit keyreleased();
}

// --- The mouse ----------------------------------------------------------------------------

void PanelView::mousePressEvent(QMouseEvent* e) {
  runguarded([&] {
    const QPoint at = e->position().toPoint();
    // pressed_ records that the press began in this view; mouseReleaseEvent needs it to decide on
    // a click.
    pressed_ = true;
    mousepos_ = at;
    // Where the clipboard supports a selection, the middle button pastes it: movecaret first
    // collapses the selection, so insertmime inserts at o rather than replacing anything.
    if (e->button() == Qt::MiddleButton && !readonly_ &&
        QApplication::clipboard()->supportsSelection()) {
      // The X11 selection goes in where the middle button is pressed.
      const std::uint64_t o = snap(offsetat(at));
      movecaret(o, false);
      insertmime(QApplication::clipboard()->mimeData(QClipboard::Selection), o);
      return;
    }
    // Buttons other than left and middle do nothing further.
    if (e->button() != Qt::LeftButton) return;
    const std::uint64_t o = offsetat(at);
    wordselect_ = false;
    // Shift-click extends the selection from the current anchor and goes on selecting while the
    // mouse drags.
    if (e->modifiers() & Qt::ShiftModifier) {
      movecaret(o, true);
      selecting_ = true;
      return;
    }
    // The caret is not moved yet: mouseMoveEvent decides whether a drag starts, and
    // mouseReleaseEvent places the caret otherwise.
    if (caret_ != anchor_ && o >= selfrom() && o < selto()) {
      // Inside the selection: a drag may start from here.
      dragpending_ = true;
      pressat_ = at;
      return;
    }
    // A plain click collapses the selection at the offset and starts a new selection.
    movecaret(o, false);
    selecting_ = true;
  });
}

void PanelView::mouseMoveEvent(QMouseEvent* e) {
  runguarded([&] {
    const QPoint at = e->position().toPoint();
    mousepos_ = at;
    if (dragpending_) {
      // The drag starts once the pointer has moved the platform's start-drag distance; startdrag
      // blocks in QDrag::exec until the drop ends.
      if ((at - pressat_).manhattanLength() >= QApplication::startDragDistance()) {
        dragpending_ = false;
        startdrag();
      }
      return;
    }
    // Selection tracking runs only while a left-button selection is in progress.
    if (!selecting_ || !(e->buttons() & Qt::LeftButton)) return;
    std::uint64_t o = offsetat(at);
    // After a double click the selection grows by whole words and always keeps the first word:
    // with that word at 10..15, dragging into a word at 2..6 gives anchor 15 and caret 2, and
    // dragging into 18..22 gives anchor 10 and caret 22.
    if (wordselect_) {
      const auto [a, b] = wordat(o);
      if (o < wordanchor_.first) {
        anchor_ = wordanchor_.second;
        o = a;
      } else {
        anchor_ = wordanchor_.first;
        o = std::max(b, wordanchor_.second);
      }
    }
    movecaret(o, true);
    // While the pointer is outside the viewport the timer runs every 50 ms; it stops as soon as
    // the pointer comes back.
    if (viewport()->rect().contains(at))
      autoscroll_.stop();
    else if (!autoscroll_.isActive())
      autoscroll_.start(50, this);
  });
}

void PanelView::mouseReleaseEvent(QMouseEvent* e) {
  runguarded([&] {
    // Autoscroll always stops on release, whatever button was released.
    autoscroll_.stop();
    const QPoint at = e->position().toPoint();
    if (dragpending_) {
      // A click inside the selection that did not become a drag puts the caret there.
      dragpending_ = false;
      movecaret(offsetat(at), false);
    }
    selecting_ = false;
    // A left release with a selection publishes it as the clipboard's selection, each time as a
    // new QMimeData the clipboard owns.
    if (e->button() == Qt::LeftButton && caret_ != anchor_ &&
        QApplication::clipboard()->supportsSelection())
      QApplication::clipboard()->setMimeData(mimeforselection(), QClipboard::Selection);
    // A click needs the press to have begun here and the release to fall inside the viewport.
    const bool click = pressed_ && viewport()->rect().contains(at);
    // pressed_ is cleared only once no button is held, so releasing one of two buttons keeps the
    // press going.
    if (e->buttons() == Qt::NoButton) pressed_ = false;
    if (click) emit clicked();
    emit mousereleased();
  });
}

// Selects the word under the pointer and stores its bounds in wordanchor_, which mouseMoveEvent
// uses to extend by words.
void PanelView::mouseDoubleClickEvent(QMouseEvent* e) {
  runguarded([&] {
    if (e->button() != Qt::LeftButton) return;
    pressed_ = true;
    dragpending_ = false;
    const auto [a, b] = wordat(offsetat(e->position().toPoint()));
    anchor_ = snap(a);
    caret_ = snap(b);
    wordselect_ = true;
    wordanchor_ = {anchor_, caret_};
    selecting_ = true;
    text_.breakmerge();
    ensurecaretvisible();
    viewport()->update();
    updateMicroFocus();
  });
}

// Angle deltas come in 120 units per wheel notch, and integer division keeps whole notches only: a
// delta of 240 with three lines per notch scrolls -6 rows, that is upward.
void PanelView::wheelEvent(QWheelEvent* e) {
  runguarded([&] {
    const QPoint delta = e->angleDelta();
    if (delta.y() != 0 && !(e->modifiers() & Qt::ShiftModifier)) {
      scrollrows(-delta.y() / 120 * QApplication::wheelScrollLines());
    } else {
      QScrollBar* h = horizontalScrollBar();
      const int d = delta.x() != 0 ? delta.x() : delta.y();
      // Horizontal scrolling, or Shift with the vertical wheel, moves the bar three line heights
      // per notch: 48 pixels at a line height of 16.
      h->setValue(h->value() - d / 120 * 3 * lineheight_);
    }
    e->accept();
  });
}

// --- The context menu ---------------------------------------------------------------------

std::unique_ptr<QMenu> PanelView::contextmenu() {
  // The menu is a child of the view; the unique_ptr deletes it once contextMenuEvent returns.
  auto menu = std::make_unique<QMenu>(this);
  const bool selected = caret_ != anchor_;
  const bool editable = !readonly_;
  // Each action runs its command through guarded, so an exception from the command does not reach
  // Qt; the shortcut is set on the action.
  const auto add = [&](const QString& caption, QKeySequence::StandardKey key, bool enabled,
                       void (PanelView::*command)()) {
    QAction* a = menu->addAction(caption, this, guarded(this, command));
    a->setShortcut(key);
    a->setEnabled(enabled);
    return a;
  };
  add(tr("&Undo"), QKeySequence::Undo, editable && text_.canundo(), &PanelView::undo);
  add(tr("&Redo"), QKeySequence::Redo, editable && text_.canredo(), &PanelView::redo);
  menu->addSeparator();
  add(tr("Cu&t"), QKeySequence::Cut, editable && selected, &PanelView::cut);
  add(tr("&Copy"), QKeySequence::Copy, selected, &PanelView::copy);
  // Paste is enabled from the clipboard's content at the moment the menu opens.
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  add(tr("&Paste"), QKeySequence::Paste, editable && clip && clip->hasText(), &PanelView::paste);
  add(tr("Delete"), QKeySequence::UnknownKey, editable && selected, &PanelView::erase);
  menu->addSeparator();
  // Select All stays enabled in a read-only view; only an empty text disables it.
  add(tr("Select All"), QKeySequence::SelectAll, text_.size() > 0, &PanelView::selectall);
  return menu;
}

void PanelView::contextMenuEvent(QContextMenuEvent* e) {
  runguarded([&] {
    // exec blocks until the menu closes, and then the menu is freed.
    const std::unique_ptr<QMenu> menu = contextmenu();
    menu->exec(e->globalPos());
  });
}

// --- Drags and drops ----------------------------------------------------------------------

void PanelView::startdrag() {
  // The selection's bounds are taken before exec, whose nested event loop may run a drop into this
  // view.
  const std::uint64_t a = selfrom(), b = selto();
  auto* drag = new QDrag(this); // deleted by Qt when the drag ends
  drag->setMimeData(mimeforselection());
  dragging_ = true;
  droppedhere_ = false;
  // A read-only view offers only a copy; Move is the default action.
  const Qt::DropAction done =
      drag->exec(readonly_ ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  dragging_ = false;
  // The drag takes the mouse release, so the press and selection state are cleared here instead.
  selecting_ = pressed_ = false;
  // Moved to another panel or program: the text leaves this one.
  if (done == Qt::MoveAction && !droppedhere_ && !readonly_ && drag->target() != this &&
      drag->target() != viewport())
    userreplace(a, b - a, {});
}

// A file is accepted first, even in a read-only view; text is accepted only when the view is
// editable, and this view's own drag is offered as a move.
void PanelView::dragEnterEvent(QDragEnterEvent* e) {
  runguarded([&] {
    if (!droppedfile(e->mimeData()).isEmpty()) {
      e->acceptProposedAction();
      return;
    }
    if (readonly_ || !e->mimeData()->hasText()) {
      e->ignore();
      return;
    }
    if (dragging_) e->setDropAction(Qt::MoveAction);
    e->accept();
  });
}

// dropcaret_ holds the snapped offset under the pointer while a drag is over the view and goes
// back to -1 when the drag leaves or drops.
void PanelView::dragMoveEvent(QDragMoveEvent* e) {
  runguarded([&] {
    if (!droppedfile(e->mimeData()).isEmpty()) {
      e->acceptProposedAction();
      return;
    }
    if (readonly_ || !e->mimeData()->hasText()) {
      e->ignore();
      return;
    }
    const QPoint at = e->position().toPoint();
    dropcaret_ = static_cast<std::int64_t>(snap(offsetat(at)));
    // Ctrl during this view's own drag turns the move into whatever action the source proposed.
    if (dragging_ && !(e->modifiers() & Qt::ControlModifier))
      e->setDropAction(Qt::MoveAction);
    else
      e->setDropAction(e->proposedAction());
    e->accept();
    viewport()->update();
  });
}

void PanelView::dragLeaveEvent(QDragLeaveEvent*) {
  dropcaret_ = -1;
  viewport()->update();
}

// A file drop is handed on as a signal; a text drop is either this view's own move or an insertion
// of outside text.
void PanelView::dropEvent(QDropEvent* e) {
  runguarded([&] {
    dropcaret_ = -1;
    viewport()->update();
    const QString path = droppedfile(e->mimeData());
    if (!path.isEmpty()) {
      e->acceptProposedAction();
      // The file opens once the drop is over: the file manager is not kept waiting, and the
      // boxes that opening may show do not run inside the drag.
      QMetaObject::invokeMethod(
          this, [this, path] { emit filedropped(path); }, Qt::QueuedConnection);
      return;
    }
    if (readonly_ || !e->mimeData()->hasText()) {
      e->ignore();
      return;
    }
    // The drop offset is snapped, like the caret.
    const std::uint64_t at = snap(offsetat(e->position().toPoint()));
    // Only this view's own drag without Ctrl is a move; anything else inserts a copy.
    const bool move = dragging_ && !(e->modifiers() & Qt::ControlModifier);
    if (move) {
      // Within the view: the text moves, as one step and one change.
      droppedhere_ = true;
      e->setDropAction(Qt::MoveAction);
      e->accept();
      const std::uint64_t a = selfrom(), b = selto();
      // A drop inside the dragged selection, its edges included, moves nothing and only places the
      // caret.
      if (at >= a && at <= b) {
        movecaret(at, false);
        return;
      }
      const std::string bytes = selectedbytes();
      // beginstep and endstep group the insertion and the removal into one undo step.
      text_.beginstep();
      text_.replace(at, 0, bytes);
      // Inserting before the selection shifts it right: with 10..15 selected, a drop at 3 removes
      // 15..20 and leaves the caret at 8; a drop at 20 removes 10..15, and the caret at 20 is the
      // moved text's end.
      const std::uint64_t shift = at < a ? bytes.size() : 0;
      text_.replace(a + shift, b - a, {});
      text_.endstep();
      const std::uint64_t end = at < a ? at + bytes.size() : at;
      // text_.replace is called directly, outside replacerange, so the caches and the view are
      // reset here.
      dropcaches();
      caret_ = anchor_ = snap(end);
      resetview();
      ensurecaretvisible();
      announce();
      return;
    }
    // Outside text is copied unless its source proposed a move; the source removes its own copy,
    // as startdrag does for a panel.
    e->setDropAction(e->proposedAction() == Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction);
    e->accept();
    // Outside text goes in at the drop offset, leaving any selection in place.
    const std::string bytes = fromqtlines(e->mimeData()->text());
    userreplace(at, 0, bytes);
  });
}

// --- Input methods ------------------------------------------------------------------------

void PanelView::inputMethodEvent(QInputMethodEvent* e) {
  runguarded([&] {
    if (readonly_) {
      e->ignore();
      return;
    }
    const QString commit = e->commitString();
    // Without a commit or a replacement the event only updates the preedit shown at the caret.
    if (!commit.isEmpty() || e->replacementLength() > 0) {
      std::uint64_t from = selfrom(), to = selto();
      // The replacement's offsets are used only when nothing is selected; with a selection, the
      // selection itself is replaced.
      if (from == to && (e->replacementStart() != 0 || e->replacementLength() != 0)) {
        // The input method counts in UTF-16 units from the caret: walked a character at a
        // time, within the caret's line.
        const auto units = [](const paneldetail::Char& c) { return c.code >= 0x10000 ? 2 : 1; };
        const std::uint64_t line = lineof(caret_);
        from = caret_;
        // A negative replacementStart walks back, never past the line's start: with the caret
        // after "ab", a start of -2 and a length of 2 give from at "a" and to at the caret, so
        // "ab" is replaced by the commit.
        for (int back = -e->replacementStart(); back > 0 && from > linestart(line);) {
          from = charfloor(from - 1);
          back -= units(charat(from));
        }
        for (int ahead = e->replacementStart(); ahead > 0 && from < lineend(line);) {
          ahead -= units(charat(from));
          from = nextpos(from);
        }
        to = from;
        for (int len = e->replacementLength(); len > 0 && to < lineend(line);) {
          len -= units(charat(to));
          to = nextpos(to);
        }
      }
      // typing is true, so committed text can merge with neighbouring typing into one undo step.
      userreplace(from, to - from, fromqtlines(commit), true);
    }
    // The preedit cursor defaults to the string's end unless the event carries a Cursor attribute.
    preedit_ = e->preeditString();
    preeditcursor_ = static_cast<int>(preedit_.size());
    for (const QInputMethodEvent::Attribute& a : e->attributes())
      if (a.type == QInputMethodEvent::Cursor) preeditcursor_ = a.start;
    viewport()->update();
    updateMicroFocus();
    e->accept();
  });
}

QVariant PanelView::inputMethodQuery(Qt::InputMethodQuery query) const {
  // The surrounding text is the caret's line, clipped to a window around the caret: a long
  // line is never handed over whole.
  constexpr std::uint64_t kAround = 512;
  const std::uint64_t line = lineof(caret_);
  // The window starts up to 512 bytes before the caret, rounded up to a character's start, and
  // ends up to 512 after it, rounded down: a caret at 1000 on a line of 0..3000 gives
  // charceil(488) to charfloor(1512).
  const std::uint64_t from =
      charceil(std::max(linestart(line), caret_ > kAround ? caret_ - kAround : 0));
  const std::uint64_t to = charfloor(std::min(lineend(line), caret_ + kAround));
  // Positions are UTF-16 units into the surrounding text.
  const auto units = [&](std::uint64_t a, std::uint64_t b) {
    std::string bytes;
    text_.copy(a, b - a, bytes);
    return static_cast<int>(toqt(bytes).size());
  };
  switch (query) {
  case Qt::ImEnabled:
    return !readonly_;
  case Qt::ImCursorRectangle: {
    const QPoint at = viewport()->mapTo(this, caretpoint(caret_));
    // A rectangle one pixel wide and one line high at the caret, in the view's coordinates.
    return QRect(at, QSize(1, lineheight_));
  }
  case Qt::ImFont:
    return viewport()->font();
  case Qt::ImCursorPosition:
    return units(from, caret_);
  case Qt::ImAnchorPosition:
    // An anchor outside the window is reported at the window's nearer edge.
    return units(from, std::clamp(anchor_, from, to));
  case Qt::ImSurroundingText: {
    std::string bytes;
    text_.copy(from, to - from, bytes);
    return toqt(bytes);
  }
  case Qt::ImCurrentSelection: {
    std::string bytes;
    const std::uint64_t a = std::clamp(selfrom(), from, to), b = std::clamp(selto(), from, to);
    text_.copy(a, b - a, bytes);
    return toqt(bytes);
  }
  case Qt::ImHints:
    return static_cast<int>(Qt::ImhMultiLine);
  case Qt::ImMaximumTextLength:
    // No maximum length is reported; userreplace checks the memo's capacity on each edit.
    return QVariant();
  default:
    return QAbstractScrollArea::inputMethodQuery(query);
  }
}

} // namespace platform

// The panel view's editing: the user's and the program's edits of the model, the commands of
// the context menu, and what the accessibility layer changes; each keeps the view's caches,
// the caret and the scroll in step and raises one change.
#include "engine/memotext.h"
#include "platform/application.h"
#include "platform/panelview.h"

#include "platform/panelaccess.h"
#include "platform/panelviewdetail.h"

#include <QApplication>
#include <QClipboard>
#include <algorithm>

namespace platform {

// --- Editing ------------------------------------------------------------------------------

bool PanelView::overfills(std::uint64_t removed, std::uint64_t added) const {
  return text_.size() - removed + added > engine::memocapacity();
}

bool PanelView::userreplace(std::uint64_t pos, std::uint64_t len, std::string_view bytes,
                            bool typing) {
  if (readonly_) return false;
  if (overfills(len, bytes.size())) {
    // Told once the event is over: a box inside a key or a drop would interrupt it.
    QMetaObject::invokeMethod(
        this, [] { showerror(QStringLiteral("Text exceeds memo capacity")); },
        Qt::QueuedConnection);
    return false;
  }
  if (len == 0 && bytes.empty()) return true;
  text_.setmerge(typing);
  replacerange(pos, len, bytes);
  text_.setmerge(false);
  return true;
}

void PanelView::replacerange(std::uint64_t pos, std::uint64_t len, std::string_view bytes) {
  pos = std::min(pos, text_.size());
  len = std::min(len, text_.size() - pos);
  const bool spanned = len > 0 && lineof(pos) != lineof(pos + len);
  const bool breaks = bytes.find('\n') != std::string_view::npos;
  text_.replace(pos, len, bytes);
  followcaches(pos, len, bytes.size(), !spanned && !breaks);
  afteredit(pos, len, bytes.size());
  caret_ = anchor_ = snap(pos + bytes.size());
  stickyx_ = -1;
  ensurecaretvisible();
  announce();
}

void PanelView::afteredit(std::uint64_t pos, std::uint64_t removed, std::uint64_t added) {
  forgetlines();
  if (topstart_ > pos) topstart_ = topstart_ >= pos + removed ? topstart_ - removed + added : pos;
  topstart_ = std::min(topstart_, text_.size());
  topline_ = lineof(topstart_);
  topstart_ = rowat(topstart_).start;
  auto shift = [&](std::uint64_t& o) {
    if (o > pos) o = o >= pos + removed ? o - removed + added : pos;
    o = snap(o);
  };
  shift(caret_);
  shift(anchor_);
  if (!wrap_) widen(xinline(lineof(pos), std::min(lineend(lineof(pos)), pos + added)));
  updatebars();
  viewport()->update();
  updateMicroFocus();
}

void PanelView::resetview() {
  forgetlines();
  dropcaches();
  topstart_ = std::min(topstart_, text_.size());
  topline_ = lineof(topstart_);
  topstart_ = rowat(topstart_).start;
  caret_ = snap(caret_);
  anchor_ = snap(anchor_);
  updatebars();
  viewport()->update();
  updateMicroFocus();
}

void PanelView::announce() {
  if (!text_.endchange()) return;
  // Screen readers hear of the change in the record's terms; a change off the record (an
  // exchange, a removal too large to keep) is told as the whole text replaced.
  const engine::TextEdit& edit = text_.lastedit();
  if (edit.serial == text_.serial())
    notifyaccesstext(this, edit.pos, edit.removed, edit.added);
  else
    notifyaccesstextlength(this, 0, announcedsize_, text_.size());
  announcedsize_ = text_.size();
  notifyaccesscaret(this);
  emit changed();
}

// A whole new text is shown from its start, with the caret there.
void PanelView::totop() {
  caret_ = anchor_ = 0;
  topstart_ = topline_ = 0;
  hscroll_ = 0;
  widest_ = 0;
  resetview();
}

void PanelView::assign(std::string_view bytes, bool record) {
  text_.assign(bytes, record);
  totop();
  announce();
}

void PanelView::append(std::string_view bytes, bool record) {
  if (bytes.empty()) return;
  const std::uint64_t end = text_.size();
  const bool follows = caret_ == end && anchor_ == end;
  if (!record) text_.clearundo();
  text_.replace(end, 0, bytes);
  if (!record) text_.clearundo();
  dropcaches();
  afteredit(end, 0, bytes.size());
  if (follows) {
    caret_ = anchor_ = text_.size();
    ensurecaretvisible();
  }
  announce();
}

void PanelView::setmodel(engine::BlockText text, bool record) {
  // Taken into this view's own model, so that the serial goes on from its own.
  text_.take(std::move(text), record);
  totop();
  announce();
}

void PanelView::swapmodel(PanelView& other) {
  text_.swap(other.text_);
  for (PanelView* v : {this, &other}) {
    v->totop();
  }
  announce();
  other.announce();
}

std::string PanelView::selectedbytes() const {
  std::string out;
  text_.copy(selfrom(), selto() - selfrom(), out);
  return out;
}

void PanelView::erase() {
  if (caret_ != anchor_) userreplace(selfrom(), selto() - selfrom(), {});
}

void PanelView::copy() {
  if (caret_ == anchor_) return;
  QApplication::clipboard()->setMimeData(mimeforselection());
}

void PanelView::cut() {
  if (caret_ == anchor_ || readonly_) return;
  copy();
  erase();
}

void PanelView::paste() {
  if (readonly_) return;
  insertmime(QApplication::clipboard()->mimeData(), selfrom());
}

void PanelView::undo() {
  if (!readonly_) afterstep(text_.undo());
}

void PanelView::redo() {
  if (!readonly_) afterstep(text_.redo());
}

// The caret after the text an undone or redone step put back.
void PanelView::afterstep(std::optional<engine::BlockText::Range> range) {
  if (!range) return;
  dropcaches();
  caret_ = anchor_ = snap(range->pos + range->length);
  resetview();
  ensurecaretvisible();
  announce();
}

void PanelView::selectall() {
  anchor_ = 0;
  caret_ = text_.size();
  text_.breakmerge();
  viewport()->update();
  updateMicroFocus();
}

// --- What the accessibility layer asks ----------------------------------------------------

void PanelView::accessreplace(std::uint64_t pos, std::uint64_t len, std::string_view bytes) {
  userreplace(pos, len, bytes);
}

QRect PanelView::accessrect(std::uint64_t pos) const {
  const QPoint at = caretpoint(pos);
  if (at.y() < 0 || at.y() >= viewport()->height()) return {};
  const double w = pos < text_.size() ? width(charat(charfloor(pos))) : advances_[' '];
  return QRect(viewport()->mapTo(this, at), QSize(std::max(1, static_cast<int>(w)), lineheight_));
}

std::uint64_t PanelView::accessoffsetat(QPoint point) const {
  return offsetat(viewport()->mapFrom(this, point));
}

void PanelView::accessshow(std::uint64_t pos, std::uint64_t len) {
  const std::uint64_t keep = caret_;
  caret_ = snap(pos + len);
  ensurecaretvisible();
  caret_ = snap(pos);
  ensurecaretvisible();
  caret_ = keep;
}

} // namespace platform

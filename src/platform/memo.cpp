#include "platform/memo.h"

#include "engine/memotext.h"
#include "platform/cp1252.h"
#include "platform/guard.h"
#include "platform/memoprobe.h"
#include "platform/panelview.h"

#include <QMetaMethod>
#include <QResizeEvent>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace platform {

namespace {

// Whether two models hold the same bytes, compared where they lie.
bool sametext(const engine::BlockText& a, const engine::BlockText& b) {
  if (a.size() != b.size()) return false;
  const std::vector<std::string_view> x = a.blocks();
  const std::vector<std::string_view> y = b.blocks();
  std::size_t i = 0, j = 0, xi = 0, yj = 0; // block and offset in it
  while (i < x.size() && j < y.size()) {
    const std::size_t n = std::min(x[i].size() - xi, y[j].size() - yj);
    if (std::memcmp(x[i].data() + xi, y[j].data() + yj, n) != 0) return false;
    xi += n;
    yj += n;
    if (xi == x[i].size()) ++i, xi = 0;
    if (yj == y[j].size()) ++j, yj = 0;
  }
  return true;
}

// What a panel holds it must be able to open again: text that would take a panel beyond its
// capacity does not enter it (issue 19).
void checkcapacity(std::uint64_t kept, std::size_t added) {
  if (kept + added > engine::memocapacity()) throw std::runtime_error("Text exceeds memo capacity");
}

// Whether the model holds exactly these bytes: read block by block, no copy.
bool holds(const engine::BlockText& model, std::string_view bytes) {
  if (model.size() != bytes.size()) return false;
  std::size_t at = 0;
  for (const std::string_view block : model.blocks()) {
    if (bytes.compare(at, block.size(), block) != 0) return false;
    at += block.size();
  }
  return true;
}

} // namespace

TMemo::TMemo(QWidget* parent) : QWidget(parent), view_(new PanelView(this)) {
  // The keyboard focus, given to the panel, lands in the view; the panel takes part in the
  // tab order as one control.
  setFocusPolicy(view_->focusPolicy());
  setFocusProxy(view_);
  view_->setfiledrops(
      [this] { return isSignalConnected(QMetaMethod::fromSignal(&TMemo::filedropped)); });
  connect(view_, &PanelView::changed, this, &TMemo::keepoddtail);
  connect(view_, &PanelView::changed, this, &TMemo::changed);
  connect(view_, &PanelView::clicked, this, &TMemo::clicked);
  connect(view_, &PanelView::mousereleased, this, &TMemo::mousereleased);
  connect(view_, &PanelView::keyreleased, this, &TMemo::keyreleased);
  connect(view_, &PanelView::filedropped, this, &TMemo::filedropped);
  setwordwrap(true);
}

TMemo::~TMemo() = default;

void TMemo::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  view_->setGeometry(rect());
}

const std::string& TMemo::text() const {
  const engine::BlockText& model = view_->model();
  Whole& w = whole_;
  if (w.valid && w.serial == model.serial()) return w.bytes;
  const engine::TextEdit& edit = model.lastedit();
  if (w.valid && w.serial + 1 == model.serial() && edit.serial == model.serial() &&
      edit.pos + edit.removed.size() <= w.bytes.size()) {
    // One change behind: the record says what to replace.
    std::string added;
    model.copy(edit.pos, edit.added, added);
    w.bytes.replace(edit.pos, edit.removed.size(), added);
  } else {
    w.bytes.clear();
    w.bytes.reserve(model.size());
    model.copy(0, model.size(), w.bytes);
  }
  w.serial = model.serial();
  w.valid = true;
  return w.bytes;
}

engine::SplitText TMemo::pieces() const {
  const engine::BlockText& model = view_->model();
  if (!blocks_.valid || blocks_.serial != model.serial()) {
    blocks_.views = model.blocks();
    blocks_.serial = model.serial();
    blocks_.valid = true;
  }
  return engine::SplitText(std::span<const std::string_view>(blocks_.views));
}

std::int64_t TMemo::length() const {
  return static_cast<std::int64_t>(view_->model().size());
}

std::uint64_t TMemo::serial() const {
  return view_->model().serial();
}

const engine::TextEdit& TMemo::lastedit() const {
  return view_->model().lastedit();
}

std::uint64_t MemoProbe::fullreads(const TMemo&) {
  return 0;
}

std::size_t MemoProbe::modelbytes(const TMemo& memo) {
  return memo.view_->model().footprint();
}

std::string MemoProbe::shown(const TMemo& memo) {
  const engine::BlockText& model = memo.view_->model();
  std::string out;
  for (const std::string_view block : model.blocks())
    out += block;
  return out;
}

PanelView& MemoProbe::view(const TMemo& memo) {
  return *memo.view_;
}

void MemoProbe::clearundo(TMemo& memo) {
  memo.view_->clearundo();
}

void TMemo::setText(std::string_view text, Undo undo) {
  if (!engine::fitsmemo(text)) throw std::runtime_error("Text exceeds memo capacity");
  std::string next;
  engine::reservetext(next, engine::crlflength(text));
  appendcrlf(text, next);
  if (holds(view_->model(), next)) return;
  view_->assign(next, undo == Undo::record);
}

void TMemo::appendtext(std::string_view text, Undo undo) {
  if (text.empty()) return;
  checkcapacity(view_->model().size(), engine::crlflength(text));
  view_->append(crlftext(text), undo == Undo::record);
}

void TMemo::setmodel(engine::BlockText text, Undo undo) {
  checkcapacity(0, text.size());
  if (undo == Undo::record && sametext(view_->model(), text)) return;
  view_->setmodel(std::move(text), undo == Undo::record);
}

void TMemo::setformat(const engine::FileFormat& format) {
  if (format == format_) return;
  format_ = format;
  emit formatchanged();
}

// A UTF-16 file of odd length ends in a byte that is no character; the panel's last byte is
// that byte only until the end of the text is edited.
void TMemo::keepoddtail() {
  if (!format_.oddtail) return;
  const engine::TextEdit& edit = view_->model().lastedit();
  const std::size_t size = view_->model().size();
  if (edit.serial == view_->model().serial() && edit.pos + edit.added < size) return;
  engine::FileFormat kept = format_;
  kept.oddtail = false;
  setformat(kept);
}

void TMemo::swapmodel(TMemo& other) {
  // Each text goes with its format and file, also when the texts are the same.
  std::swap(source_, other.source_);
  if (format_ != other.format_) {
    std::swap(format_, other.format_);
    emit formatchanged();
    emit other.formatchanged();
  }
  // Like setting each panel to the other's text: identical texts change nothing, and neither
  // panel can undo the exchange (the texts are not lost: another exchange brings them back).
  if (sametext(view_->model(), other.view_->model())) return;
  view_->swapmodel(*other.view_);
  view_->clearundo();
  other.view_->clearundo();
}

std::int64_t TMemo::selstart() const {
  return static_cast<std::int64_t>(view_->selfrom());
}

std::int64_t TMemo::sellength() const {
  return static_cast<std::int64_t>(view_->selto() - view_->selfrom());
}

std::string TMemo::seltext() const {
  std::string out;
  view_->model().copy(view_->selfrom(), view_->selto() - view_->selfrom(), out);
  return out;
}

void TMemo::setselstart(std::int64_t start) {
  const auto at = static_cast<std::uint64_t>(std::max<std::int64_t>(start, 0));
  view_->select(at, at);
}

void TMemo::setsellength(std::int64_t length) {
  const auto start = static_cast<std::uint64_t>(selstart());
  view_->select(start, start + static_cast<std::uint64_t>(std::max<std::int64_t>(length, 0)));
}

void TMemo::replaceselection(std::string_view text) {
  checkcapacity(static_cast<std::uint64_t>(length() - sellength()), engine::crlflength(text));
  view_->replacerange(view_->selfrom(), view_->selto() - view_->selfrom(), crlftext(text));
}

void TMemo::copytoclipboard() {
  view_->copy();
}
void TMemo::cuttoclipboard() {
  view_->cut();
}
void TMemo::pastefromclipboard() {
  view_->paste();
}
void TMemo::undoedit() {
  view_->undo();
}
void TMemo::selectalltext() {
  view_->selectall();
}

void TMemo::setwordwrap(bool wrap) {
  view_->setwrap(wrap);
}

bool TMemo::wordwrap() const {
  return view_->wrap();
}

bool TMemo::verticalbar() const {
  return view_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

bool TMemo::horizontalbar() const {
  return view_->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

void TMemo::setreadonly(bool readonly) {
  view_->setreadonly(readonly);
}

bool TMemo::readonly() const {
  return view_->readonly();
}

QPoint TMemo::pointat(std::int64_t offset) const {
  const auto at = static_cast<std::uint64_t>(std::max<std::int64_t>(offset, 0));
  const QPoint caret = view_->caretpoint(at) + QPoint(0, view_->rowheight() / 2);
  return view_->viewport()->mapTo(this, caret);
}

} // namespace platform

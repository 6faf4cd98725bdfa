#include "platform/memo.h"

#include "platform/cp1252.h"
#include "platform/guard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Free room kept behind the text: typing fills it, so the buffer is rarely regrown.
std::size_t slackfor(std::size_t size) {
  return std::max<std::size_t>(64 * 1024, size / 16);
}

// Sets a flag for the lifetime of the guard.
class FlagGuard {
public:
  explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagGuard() { flag_ = false; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

private:
  bool& flag_;
};

// Whether raw, with every line break written as CR LF, is crlf: setting an unchanged text
// costs one read of both and no memory.
bool samecrlf(std::string_view raw, std::string_view crlf) {
  const std::size_t n = raw.size();
  const std::size_t m = crlf.size();
  std::size_t j = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char b = raw[i];
    if (b == '\r' || b == '\n') {
      if (j + 1 >= m || crlf[j] != '\r' || crlf[j + 1] != '\n') return false;
      j += 2;
      if (b == '\r' && i + 1 < n && raw[i + 1] == '\n') ++i;
    } else {
      if (j >= m || crlf[j] != b) return false;
      ++j;
    }
  }
  return j == m;
}

// How many characters two texts share at their start, and then at their end (not overlapping
// the start): what an edit left untouched around the part it changed.
struct CommonEnds {
  std::size_t front = 0;
  std::size_t back = 0;
};
CommonEnds commonends(std::string_view old, std::string_view now) {
  CommonEnds ends;
  const std::size_t common = std::min(old.size(), now.size());
  while (ends.front < common && old[ends.front] == now[ends.front])
    ++ends.front;
  while (ends.back < common - ends.front &&
         old[old.size() - 1 - ends.back] == now[now.size() - 1 - ends.back])
    ++ends.back;
  return ends;
}

} // namespace

// The 8-bit text as a gap buffer: the text is buf[0, gapstart) followed by buf[gapend, end).
// An edit moves the gap to the edit point (cheap while the user types in one place) and writes
// into it, so that keeping the text up to date costs what the edit costs, not what the text
// costs.
struct TMemo::Model {
  std::string buf;
  std::size_t gapstart = 0;
  std::size_t gapend = 0;

  std::string spare; // a second buffer, reused by setText and full reads
  QString chunk;     // setText hands the editor its text in pieces of this buffer

  mutable std::string gathered; // text() in one piece
  mutable bool gatheredvalid = true;

  engine::TextEdit last;
  std::uint64_t serial = 0;
  std::uint64_t fullreads = 0;

  bool applying = false;      // setText is editing the document and updates the model itself
  bool changepending = false; // the text changed; changed() goes out once the document is done
  bool pressed = false;       // a mouse button went down inside the panel

  std::size_t size() const { return buf.size() - (gapend - gapstart); }
  std::string_view head() const { return {buf.data(), gapstart}; }
  std::string_view tail() const { return {buf.data() + gapend, buf.size() - gapend}; }

  void movegap(std::size_t pos) {
    if (pos < gapstart) {
      const std::size_t n = gapstart - pos;
      std::memmove(buf.data() + gapend - n, buf.data() + pos, n);
      gapstart -= n;
      gapend -= n;
    } else if (pos > gapstart) {
      const std::size_t n = pos - gapstart;
      std::memmove(buf.data() + gapstart, buf.data() + gapend, n);
      gapstart += n;
      gapend += n;
    }
  }

  // Makes room for at least `need` bytes in the gap.
  void reserve(std::size_t need) {
    if (gapend - gapstart >= need) return;
    const std::size_t tailsize = buf.size() - gapend;
    const std::size_t cap = size() + need + slackfor(size() + need);
    std::string grown(cap, '\0');
    std::memcpy(grown.data(), buf.data(), gapstart);
    std::memcpy(grown.data() + cap - tailsize, buf.data() + gapend, tailsize);
    buf.swap(grown);
    gapend = cap - tailsize;
  }

  // Appends the characters [pos, pos + len) of the text to out.
  void appendrange(std::size_t pos, std::size_t len, std::string& out) const {
    const std::string_view h = head();
    if (pos < h.size()) {
      const std::size_t n = std::min(len, h.size() - pos);
      out.append(h.substr(pos, n));
      pos += n;
      len -= n;
    }
    if (len > 0) out.append(tail().substr(pos - h.size(), len));
  }

  // Records a change already made to the buffer: at pos, `removed` became `added` characters.
  // The document announces its changes once per edit, and an edit (Qt's setPlainText, for
  // one) may report two changes: the second is merged into the record of the first, so that
  // every announced change is one step of the serial and one record.
  void record(std::size_t pos, std::string removed, std::size_t added) {
    gatheredvalid = false;
    if (!changepending) {
      changepending = true;
      last.pos = pos;
      last.removed = std::move(removed);
      last.added = added;
      last.serial = ++serial;
      return;
    }
    // The first change led from T0 to T1, this one from T1 to the current text.
    const std::size_t p1 = last.pos, a1 = last.added;
    const std::size_t r2 = removed.size();
    const std::size_t from = std::min(p1, pos);
    const std::size_t to = std::max(p1 + a1, pos + r2); // the span of both, in T1
    auto readt1 = [&](std::size_t at, std::size_t end, std::string& out) {
      while (at < end) {
        std::size_t n;
        if (at < pos) {
          n = std::min(end, pos) - at;
          appendrange(at, n, out);
        } else if (at < pos + r2) {
          n = std::min(end, pos + r2) - at;
          out.append(removed, at - pos, n);
        } else {
          n = end - at;
          appendrange(at - r2 + added, n, out);
        }
        at += n;
      }
    };
    std::string removed0;
    readt1(from, p1, removed0);
    removed0 += last.removed;
    readt1(p1 + a1, to, removed0);
    last.pos = from;
    last.removed = std::move(removed0);
    last.added = to - from + added - r2;
  }

  // Replaces [pos, pos + removed) by added and records the change. Trims what the old and the
  // new range share at their ends, so the record names only the characters that differ; a
  // change that changes nothing is not recorded.
  void replace(std::size_t pos, std::size_t removed, std::string_view added) {
    movegap(pos);
    std::string_view old(buf.data() + gapend, removed);
    const auto [front, back] = commonends(old, added);
    if (front == old.size() && front == added.size()) return;

    const std::size_t oldsize = old.size() - front - back;
    added = added.substr(front, added.size() - front - back);
    movegap(pos + front);
    // The removed characters now start at the gap's end.
    std::string gone(buf.data() + gapend, oldsize);
    gapend += oldsize;
    reserve(added.size());
    std::memcpy(buf.data() + gapstart, added.data(), added.size());
    gapstart += added.size();
    record(pos + front, std::move(gone), added.size());
  }

  // Takes the first `size` bytes of spare as the whole new text (spare may hold more: the
  // room behind them becomes the gap) and records the change as one edit.
  void adoptspare(std::size_t size) {
    movegap(this->size());
    const std::string_view old = head();
    const std::string_view now(spare.data(), size);
    const auto [front, back] = commonends(old, now);
    std::string gone(old.substr(front, old.size() - front - back));
    buf.swap(spare);
    gapstart = size;
    gapend = buf.size();
    record(front, std::move(gone), size - front - back);
  }
};

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent), model_(std::make_unique<Model>()) {
  // Tab moves the focus, as in the window's tab order; it is not a character of a panel.
  setTabChangesFocus(true);
  setwordwrap(true);
  QTextDocument* doc = document();
  connect(doc, &QTextDocument::contentsChange, this, [this](int position, int, int added) {
    if (model_->applying) return;
    platform::runguarded([&] {
      if (!follow(position, added)) resync();
    });
  });
  // changed() waits for the document to finish its edit: a handler that edits the panel again
  // from inside contentsChange would not be reported by the document.
  connect(doc, &QTextDocument::contentsChanged, this, platform::guarded([this] {
            if (!model_->changepending) return;
            model_->changepending = false;
            emit changed();
          }));
}

TMemo::~TMemo() {
  disconnect(document(), nullptr, this, nullptr);
}

const std::string& TMemo::text() const {
  Model& m = *model_;
  if (!m.gatheredvalid) {
    m.gathered.assign(m.head());
    m.gathered.append(m.tail());
    m.gatheredvalid = true;
  }
  return m.gathered;
}

engine::SplitText TMemo::pieces() const {
  return {model_->head(), model_->tail()};
}

std::int64_t TMemo::length() const {
  return static_cast<std::int64_t>(model_->size());
}

std::uint64_t TMemo::serial() const {
  return model_->serial;
}

const engine::TextEdit& TMemo::lastedit() const {
  return model_->last;
}

std::uint64_t TMemo::fullreads() const {
  return model_->fullreads;
}

std::int64_t TMemo::offsetat(int position) const {
  return position + document()->findBlock(position).blockNumber();
}

int TMemo::positionof(std::int64_t offset) const {
  const QTextDocument* doc = document();
  offset = std::clamp<std::int64_t>(offset, 0, length());
  // The last block whose first offset (its position plus one extra character for each break
  // before it) is at or before offset.
  int lo = 0;
  int hi = doc->blockCount() - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (doc->findBlockByNumber(mid).position() + mid <= offset)
      lo = mid;
    else
      hi = mid - 1;
  }
  const QTextBlock block = doc->findBlockByNumber(lo);
  const std::int64_t into = offset - (block.position() + lo);
  // Past the line's last character means between CR and LF: the end of the line.
  return block.position() + static_cast<int>(std::min<std::int64_t>(into, block.length() - 1));
}

bool TMemo::follow(int position, int added) {
  // Qt's counts include the final block separator and, for format changes, cover text that
  // did not change: take only the new range [position, end) from them, derive the old range
  // from the unchanged tail, and let replace() drop what did not change.
  const QTextDocument* doc = document();
  const std::int64_t editorsize = doc->characterCount() - 1;
  if (position < 0 || position > editorsize) return false;
  const int end =
      static_cast<int>(std::min<std::int64_t>(position + std::max(added, 0), editorsize));
  const std::int64_t from = offsetat(position);
  const std::int64_t to = offsetat(end);
  const std::int64_t newsize = editorsize + doc->blockCount() - 1;
  const std::int64_t tailsize = newsize - to;
  const std::int64_t oldsize = length();
  if (tailsize < 0 || tailsize > oldsize || oldsize - tailsize < from) return false;

  QTextCursor cursor(document());
  cursor.setPosition(position);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  Model& m = *model_;
  m.spare.clear();
  appendpaneltext(cursor.selectedText(), m.spare);
  // A character the arithmetic does not expect (a line separator, a surrogate pair put in
  // around the panel's own entry points) shows as a length that does not fit.
  if (static_cast<std::int64_t>(m.spare.size()) != to - from) return false;
  m.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(oldsize - tailsize - from),
            m.spare);
  return true;
}

void TMemo::resync() {
  Model& m = *model_;
  ++m.fullreads;
  m.spare.clear();
  const QString raw = document()->toRawText();
  m.spare.reserve(raw.size() + raw.size() / 8 + slackfor(raw.size()));
  appendpaneltext(raw, m.spare);
  const std::size_t size = m.spare.size();
  m.movegap(m.size());
  if (m.head() == std::string_view(m.spare)) return;
  m.spare.resize(size + slackfor(size));
  m.adoptspare(size);
}

void TMemo::setText(std::string_view text) {
  Model& m = *model_;
  m.movegap(m.size());
  if (samecrlf(text, m.head())) return;
  m.spare.clear();
  // Room for the breaks that grow to CR LF and for the gap, so the text is written once.
  m.spare.reserve(text.size() + text.size() / 8 + slackfor(text.size()));
  const std::size_t size = appendcrlf(text, m.spare);

  // The editor gets the text in pieces through one small buffer: converting it in one piece
  // would touch as much fresh memory as the document itself, which costs more here than the
  // conversion. The pieces go in inside one edit block, so they are one undo step.
  constexpr std::size_t kPiece = 32 * 1024; // small enough for the heap to reuse
  const std::string_view all(m.spare.data(), size);
  std::int64_t editorsize = 0;
  {
    FlagGuard applying(m.applying);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    for (std::size_t at = 0; at < size;) {
      std::size_t take = std::min(kPiece, size - at);
      if (at + take < size && all[at + take - 1] == '\r') ++take; // CR LF stays in one piece
      editortext(all.substr(at, take), m.chunk);
      cursor.insertText(m.chunk);
      editorsize += m.chunk.size();
      at += take;
    }
    cursor.endEditBlock();
  }
  if (document()->characterCount() - 1 == editorsize) {
    m.spare.resize(size + slackfor(size));
    m.adoptspare(size);
  } else {
    resync(); // the document took the text differently from what was handed to it
  }
  // The document's own announcement came while the model was not yet updated; this is it.
  m.changepending = false;
  setTextCursor(QTextCursor(document()));
  emit changed();
}

std::int64_t TMemo::selstart() const {
  return offsetat(textCursor().selectionStart());
}

std::int64_t TMemo::sellength() const {
  const QTextCursor cursor = textCursor();
  return offsetat(cursor.selectionEnd()) - offsetat(cursor.selectionStart());
}

std::string TMemo::seltext() const {
  const std::size_t start = static_cast<std::size_t>(selstart());
  const std::size_t len = static_cast<std::size_t>(sellength());
  const engine::SplitText all = pieces();
  std::string out;
  out.reserve(len);
  if (start < all.head.size())
    out.append(all.head.substr(start, std::min(len, all.head.size() - start)));
  if (out.size() < len) {
    const std::size_t from = start + out.size() - all.head.size();
    out.append(all.tail.substr(from, len - out.size()));
  }
  return out;
}

void TMemo::setselstart(std::int64_t start) {
  QTextCursor cursor = textCursor();
  cursor.setPosition(positionof(start));
  setTextCursor(cursor);
}

void TMemo::setsellength(std::int64_t length) {
  const std::int64_t start = selstart();
  QTextCursor cursor = textCursor();
  cursor.setPosition(positionof(start));
  cursor.setPosition(positionof(start + std::max<std::int64_t>(length, 0)),
                     QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

void TMemo::replaceselection(std::string_view text) {
  QTextCursor cursor = textCursor();
  const QString editor = editortext(text);
  if (editor.isEmpty())
    cursor.removeSelectedText();
  else
    cursor.insertText(editor);
  setTextCursor(cursor);
}

void TMemo::copytoclipboard() {
  copy();
}
void TMemo::cuttoclipboard() {
  cut();
}
void TMemo::pastefromclipboard() {
  paste();
}
void TMemo::undoedit() {
  undo();
}
void TMemo::selectalltext() {
  selectAll();
}

void TMemo::setwordwrap(bool wrap) {
  setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

bool TMemo::wordwrap() const {
  return lineWrapMode() != QPlainTextEdit::NoWrap;
}

void TMemo::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::InsertLineSeparator)) {
    // Shift+Enter would put a line separator inside a paragraph; a panel knows one kind of
    // line break, so it gets a plain one.
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QPlainTextEdit::keyPressEvent(&plain);
    event->setAccepted(plain.isAccepted());
    return;
  }
  const QString typed = event->text();
  if (!typed.isEmpty()) {
    const QString clean = sanitize(typed);
    if (clean != typed) {
      QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                     event->nativeVirtualKey(), event->nativeModifiers(), clean,
                     event->isAutoRepeat(), event->count(), event->device());
      QPlainTextEdit::keyPressEvent(&copy);
      event->setAccepted(copy.isAccepted());
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TMemo::keyReleaseEvent(QKeyEvent* event) {
  QPlainTextEdit::keyReleaseEvent(event);
  emit keyreleased();
}

void TMemo::mousePressEvent(QMouseEvent* event) {
  model_->pressed = true;
  QPlainTextEdit::mousePressEvent(event);
}

void TMemo::mouseReleaseEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseReleaseEvent(event);
  const bool inside = viewport()->rect().contains(event->position().toPoint());
  const bool click = model_->pressed && inside;
  if (event->buttons() == Qt::NoButton) model_->pressed = false;
  if (click) emit clicked();
  emit mousereleased();
}

void TMemo::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  const QString clean = sanitize(commit);
  if (clean == commit) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent copy(event->preeditString(), event->attributes());
  copy.setCommitString(clean, event->replacementStart(), event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&copy);
  event->setAccepted(copy.isAccepted());
}

void TMemo::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) {
    QPlainTextEdit::insertFromMimeData(source);
    return;
  }
  // A plain-text editor takes only the text of the data; hand it over cleaned.
  QMimeData clean;
  clean.setText(sanitize(source->text()));
  QPlainTextEdit::insertFromMimeData(&clean);
}

QMimeData* TMemo::createMimeDataFromSelection() const {
  QString selected = textCursor().selectedText();
  selected.replace(QChar::ParagraphSeparator, u'\n');
  selected.replace(QChar::LineSeparator, u'\n');
  auto data = std::make_unique<QMimeData>();
  data->setText(selected);
  return data.release(); // the caller (clipboard or drag) owns it
}

void TMemo::appendtext(std::string_view text) {
  if (text.empty()) return;
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(editortext(text));
}

} // namespace platform

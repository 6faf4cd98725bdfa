#include "platform/memo.h"

#include "engine/memotext.h"
#include "platform/application.h"
#include "platform/cp1252.h"
#include "platform/guard.h"
#include "platform/memoprobe.h"

#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {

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

// The buffer an edit's new characters pass through is kept between keystrokes; after a large
// paste it is given back rather than kept at the paste's size.
constexpr std::size_t kKeepScratch = 64 * 1024;

// The length a document text takes in the panel's 8-bit text: every line break is CR LF.
std::size_t panellength(QStringView text) {
  std::size_t length = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    length += (c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029) ? 2 : 1;
  }
  return length;
}

// What a panel holds it must be able to open again: text that would take a panel beyond its
// capacity does not enter it (issue 19).
void checkcapacity(std::int64_t kept, std::size_t added) {
  if (static_cast<std::size_t>(kept) + added > engine::memocapacity())
    throw std::runtime_error("Text exceeds memo capacity");
}

} // namespace

// What the panel keeps beside Qt's document: the 8-bit text (engine::TextModel) and the state
// of following the document.
struct TMemo::Model {
  engine::TextModel text;
  std::string scratch; // an edit's new characters, converted
  QString chunk;       // setText hands the editor its text in pieces of this buffer
  std::uint64_t fullreads = 0;

  bool applying = false; // setText is editing the document and updates the model itself
  bool pressed = false;  // a mouse button went down inside the panel
};

// Qt's editor with the panel's rules on the way in and out: characters outside the code page
// become "?" as they enter, one kind of line break, the clipboard and drags get the characters
// as the panel holds them, and the panel's signals.
class TMemo::Editor : public QPlainTextEdit {
public:
  explicit Editor(TMemo& memo) : QPlainTextEdit(&memo), memo_(memo) {}

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override {
    QPlainTextEdit::keyReleaseEvent(event);
    emit memo_.keyreleased();
  }
  void mousePressEvent(QMouseEvent* event) override {
    memo_.model_->pressed = true;
    QPlainTextEdit::mousePressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  // Qt's own copy would turn a no-break space into a space.
  QMimeData* createMimeDataFromSelection() const override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  // Whether text entering in place of the selection would take the panel beyond its capacity;
  // if so the user is told once the event is over (a box inside a drag or a key would
  // interrupt it).
  bool overfills(QStringView added);

  TMemo& memo_;
};

TMemo::TMemo(QWidget* parent)
    : QWidget(parent), editor_(new Editor(*this)), model_(std::make_unique<Model>()) {
  // The keyboard focus, given to the panel, lands in the editor; the panel takes part in the
  // tab order as one control.
  setFocusPolicy(editor_->focusPolicy());
  setFocusProxy(editor_);
  // Tab moves the focus, as in the window's tab order; it is not a character of a panel.
  editor_->setTabChangesFocus(true);
  setwordwrap(true);
  QTextDocument* doc = editor_->document();
  connect(doc, &QTextDocument::contentsChange, this, [this](int position, int, int added) {
    if (model_->applying) return;
    platform::runguarded([&] {
      if (!follow(position, added)) resync();
      if (model_->scratch.capacity() > kKeepScratch) std::string().swap(model_->scratch);
    });
  });
  // changed() waits for the document to finish its edit: a handler that edits the panel again
  // from inside contentsChange would not be reported by the document.
  connect(doc, &QTextDocument::contentsChanged, this, platform::guarded([this] {
            if (model_->text.endchange()) emit changed();
          }));
}

TMemo::~TMemo() {
  disconnect(editor_->document(), nullptr, this, nullptr);
}

void TMemo::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  editor_->setGeometry(rect());
}

const std::string& TMemo::text() const {
  return model_->text.text();
}

engine::SplitText TMemo::pieces() const {
  return model_->text.pieces();
}

std::int64_t TMemo::length() const {
  return static_cast<std::int64_t>(model_->text.size());
}

std::uint64_t TMemo::serial() const {
  return model_->text.serial();
}

const engine::TextEdit& TMemo::lastedit() const {
  return model_->text.lastedit();
}

std::uint64_t MemoProbe::fullreads(const TMemo& memo) {
  return memo.model_->fullreads;
}

std::size_t MemoProbe::modelbytes(const TMemo& memo) {
  const TMemo::Model& m = *memo.model_;
  return m.text.footprint() + m.scratch.capacity() +
         static_cast<std::size_t>(m.chunk.capacity()) * sizeof(QChar);
}

QPlainTextEdit& MemoProbe::editor(const TMemo& memo) {
  return *memo.editor_;
}

std::int64_t TMemo::offsetat(int position) const {
  return position + editor_->document()->findBlock(position).blockNumber();
}

int TMemo::positionof(std::int64_t offset) const {
  const QTextDocument* doc = editor_->document();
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
  QTextDocument* doc = editor_->document();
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

  QTextCursor cursor(doc);
  cursor.setPosition(position);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  Model& m = *model_;
  m.scratch.clear();
  appendpaneltext(cursor.selectedText(), m.scratch);
  // A character the arithmetic does not expect (a line separator, a surrogate pair put in
  // around the panel's own entry points) shows as a length that does not fit.
  if (static_cast<std::int64_t>(m.scratch.size()) != to - from) return false;
  m.text.replace(static_cast<std::size_t>(from),
                 static_cast<std::size_t>(oldsize - tailsize - from), m.scratch);
  return true;
}

void TMemo::resync() {
  Model& m = *model_;
  ++m.fullreads;
  std::string now;
  {
    const QString raw = editor_->document()->toRawText();
    now.reserve(engine::TextModel::capacityfor(raw.size() + raw.size() / 8));
    appendpaneltext(raw, now);
  }
  m.text.assign(std::move(now));
}

void TMemo::setText(std::string_view text, Undo undo) {
  Model& m = *model_;
  if (samecrlf(text, m.text.text())) return;
  if (!engine::fitsmemo(text)) throw std::runtime_error("Text exceeds memo capacity");
  // Room for the breaks that grow to CR LF and for typing, so the text is written once; the
  // model takes this buffer as it is.
  std::string next;
  next.reserve(engine::TextModel::capacityfor(text.size() + text.size() / 8));
  appendcrlf(text, next);

  // The editor gets the text in pieces through one small buffer: converting it in one piece
  // would touch as much fresh memory as the document itself, which costs more here than the
  // conversion, and would hold a second copy of the text at twice its size. The pieces go in
  // inside one edit block, so they are one undo step.
  QTextDocument* doc = editor_->document();
  const std::string_view all(next);
  std::int64_t editorsize = 0;
  {
    FlagGuard applying(m.applying);
    // Qt drops the recorded steps as recording is switched off.
    if (undo == Undo::forget) doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    if (undo == Undo::forget) {
      // With nothing to record, the old text goes at once instead of block by block.
      doc->clear();
    } else {
      cursor.select(QTextCursor::Document);
      cursor.removeSelectedText();
    }
    for (std::size_t at = 0; at < all.size();) {
      const std::size_t end = engine::pieceend(all, at);
      editortext(all.substr(at, end - at), m.chunk);
      cursor.insertText(m.chunk);
      editorsize += m.chunk.size();
      at = end;
    }
    cursor.endEditBlock();
    if (undo == Undo::forget) doc->setUndoRedoEnabled(true);
  }
  if (doc->characterCount() - 1 == editorsize) {
    m.text.assign(std::move(next));
  } else {
    std::string().swap(next);
    resync(); // the document took the text differently from what was handed to it
  }
  // The document announced its change while the model ignored it; this is the announcement.
  editor_->setTextCursor(QTextCursor(doc));
  if (m.text.endchange()) emit changed();
}

void TMemo::appendtext(std::string_view text, Undo undo) {
  if (text.empty()) return;
  checkcapacity(length(), engine::crlflength(text));
  QTextDocument* doc = editor_->document();
  if (undo == Undo::forget) doc->setUndoRedoEnabled(false);
  QTextCursor cursor(doc);
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(editortext(text));
  if (undo == Undo::forget) doc->setUndoRedoEnabled(true);
}

std::int64_t TMemo::selstart() const {
  return offsetat(editor_->textCursor().selectionStart());
}

std::int64_t TMemo::sellength() const {
  const QTextCursor cursor = editor_->textCursor();
  return offsetat(cursor.selectionEnd()) - offsetat(cursor.selectionStart());
}

std::string TMemo::seltext() const {
  const std::size_t len = static_cast<std::size_t>(sellength());
  std::string out;
  out.reserve(len);
  pieces().copy(static_cast<std::size_t>(selstart()), len, out);
  return out;
}

void TMemo::setselstart(std::int64_t start) {
  QTextCursor cursor = editor_->textCursor();
  cursor.setPosition(positionof(start));
  editor_->setTextCursor(cursor);
}

void TMemo::setsellength(std::int64_t length) {
  const std::int64_t start = selstart();
  QTextCursor cursor = editor_->textCursor();
  cursor.setPosition(positionof(start));
  cursor.setPosition(positionof(start + std::max<std::int64_t>(length, 0)),
                     QTextCursor::KeepAnchor);
  editor_->setTextCursor(cursor);
}

void TMemo::replaceselection(std::string_view text) {
  checkcapacity(length() - sellength(), engine::crlflength(text));
  QTextCursor cursor = editor_->textCursor();
  const QString editor = editortext(text);
  if (editor.isEmpty())
    cursor.removeSelectedText();
  else
    cursor.insertText(editor);
  editor_->setTextCursor(cursor);
}

void TMemo::copytoclipboard() {
  editor_->copy();
}
void TMemo::cuttoclipboard() {
  editor_->cut();
}
void TMemo::pastefromclipboard() {
  editor_->paste();
}
void TMemo::undoedit() {
  editor_->undo();
}
void TMemo::selectalltext() {
  editor_->selectAll();
}

void TMemo::setwordwrap(bool wrap) {
  editor_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  editor_->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

bool TMemo::wordwrap() const {
  return editor_->lineWrapMode() != QPlainTextEdit::NoWrap;
}

bool TMemo::verticalbar() const {
  return editor_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

bool TMemo::horizontalbar() const {
  return editor_->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

void TMemo::setreadonly(bool readonly) {
  editor_->setReadOnly(readonly);
}

bool TMemo::readonly() const {
  return editor_->isReadOnly();
}

QPoint TMemo::pointat(std::int64_t offset) const {
  QTextCursor cursor(editor_->document());
  cursor.setPosition(positionof(offset));
  const QRect caret = editor_->cursorRect(cursor);
  return editor_->viewport()->mapTo(this, QPoint(caret.left(), caret.center().y()));
}

QString TMemo::droppedfile(const QMimeData* data) const {
  if (!data || !data->hasUrls() || !isSignalConnected(QMetaMethod::fromSignal(&TMemo::filedropped)))
    return QString();
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return QString();
}

void TMemo::Editor::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::InsertLineSeparator)) {
    // Shift+Enter would put a line separator inside a paragraph; a panel knows one kind of
    // line break, so it gets a plain one.
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QPlainTextEdit::keyPressEvent(&plain);
    event->setAccepted(plain.isAccepted());
    return;
  }
  const QString typed = event->text();
  // Only text that goes into the panel counts: not the control characters of Backspace, Esc
  // or Ctrl+letter keys.
  const bool inserts = !typed.isEmpty() && ((typed[0] >= u' ' && typed[0] != u'\x7f') ||
                                            typed[0] == u'\r' || typed[0] == u'\n');
  if (inserts && overfills(typed)) return;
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

void TMemo::Editor::mouseReleaseEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseReleaseEvent(event);
  Model& m = *memo_.model_;
  const bool inside = viewport()->rect().contains(event->position().toPoint());
  const bool click = m.pressed && inside;
  if (event->buttons() == Qt::NoButton) m.pressed = false;
  if (click) emit memo_.clicked();
  emit memo_.mousereleased();
}

void TMemo::Editor::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  if (!commit.isEmpty() && overfills(commit)) return;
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

bool TMemo::Editor::overfills(QStringView added) {
  if (static_cast<std::size_t>(memo_.length() - memo_.sellength()) + panellength(added) <=
      engine::memocapacity())
    return false;
  QMetaObject::invokeMethod(
      this, [] { showerror(QStringLiteral("Text exceeds memo capacity")); }, Qt::QueuedConnection);
  return true;
}

void TMemo::Editor::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) {
    QPlainTextEdit::insertFromMimeData(source);
    return;
  }
  // A plain-text editor takes only the text of the data; hand it over cleaned.
  QMimeData clean;
  clean.setText(sanitize(source->text()));
  if (overfills(clean.text())) return;
  QPlainTextEdit::insertFromMimeData(&clean);
}

QMimeData* TMemo::Editor::createMimeDataFromSelection() const {
  QString selected = textCursor().selectedText();
  selected.replace(QChar::ParagraphSeparator, u'\n');
  selected.replace(QChar::LineSeparator, u'\n');
  auto data = std::make_unique<QMimeData>();
  data->setText(selected);
  return data.release(); // the caller (clipboard or drag) owns it
}

void TMemo::Editor::dragEnterEvent(QDragEnterEvent* event) {
  if (memo_.droppedfile(event->mimeData()).isEmpty()) {
    QPlainTextEdit::dragEnterEvent(event);
    return;
  }
  event->acceptProposedAction();
}

void TMemo::Editor::dragMoveEvent(QDragMoveEvent* event) {
  if (memo_.droppedfile(event->mimeData()).isEmpty()) {
    QPlainTextEdit::dragMoveEvent(event);
    return;
  }
  event->acceptProposedAction();
}

void TMemo::Editor::dropEvent(QDropEvent* event) {
  const QString path = memo_.droppedfile(event->mimeData());
  if (path.isEmpty()) {
    QPlainTextEdit::dropEvent(event);
    return;
  }
  event->acceptProposedAction();
  // The file opens once the drop is over: the file manager is not kept waiting, and the boxes
  // that opening may show do not run inside the drag.
  TMemo* memo = &memo_;
  QMetaObject::invokeMethod(
      memo, [memo, path] { emit memo->filedropped(path); }, Qt::QueuedConnection);
}

} // namespace platform

#include "platform/panelaccess.h"

#include "engine/charindex.h"
#include "platform/cp1252.h"
#include "platform/guard.h"
#include "platform/panelaccesssource.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextBoundaryFinder>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <string>

namespace platform {

namespace {

using Units = std::uint64_t; // a UTF-16 offset into the whole text

// A line longer than this is given in pieces of this many bytes (cut at characters): a
// client reading a 100 MB line by lines gets it a piece at a time, never whole.
constexpr std::uint64_t kPiece = 8 * 1024;
// Words and characters are found in their line (or piece) and this many bytes on each side.
constexpr std::uint64_t kMargin = 256;
// The text with no boundary: whole up to this many units, beyond in blocks of it.
constexpr Units kBlock = 64 * 1024;
// The most units one call of text() hands out (a client that asks for all of a gigabyte gets
// its start: the platform's bus would refuse the whole anyway).
constexpr Units kMostText = Units{1} << 24;
// The most units an event carries of the text removed or inserted.
constexpr Units kMostEvent = Units{1} << 20;
// Offsets are int: a text beyond INT_MAX units is shown as a window of INT_MAX units that
// follows the caret. It moves only when the caret comes within kEdge of its edge, and then
// centres on the caret, so the offsets a client holds stay good while it reads near the caret.
constexpr Units kSpan = INT_MAX;
constexpr Units kEdge = Units{1} << 28;

// A piece of the text in units, [from, to).
struct Item {
  Units from = 0;
  Units to = 0;
};

// Text from a client as the panel's bytes: every line break CR LF, in the panel's encoding.
std::string panelbytes(QStringView text, engine::Encoding encoding) {
  if (encoding == engine::Encoding::windows1252) return paneltext(text);
  QString lines;
  lines.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029) {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      lines += QStringLiteral("\r\n");
    } else {
      lines += text[i];
    }
  }
  const QByteArray utf8 = lines.toUtf8();
  return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

void send(QAccessibleEvent& event);

class PanelAccessible final : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
  explicit PanelAccessible(QWidget* widget)
      : QAccessibleWidget(widget, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    const PanelAccessSource* src = source();
    const bool readonly = !src || src->accessreadonly();
    s.editable = !readonly;
    s.readOnly = readonly;
    s.multiLine = true;
    s.selectableText = true;
    s.focusable = true;
    return s;
  }

  // --- QAccessibleTextInterface ---

  int characterCount() const override {
    return answer(0, [&] { return count(); });
  }

  QString text(int start, int end) const override {
    return answer(QString(), [&] {
      const int n = count();
      if (end < 0 || end > n) end = n;
      start = std::clamp(start, 0, end);
      const Units from = base_ + static_cast<Units>(start);
      return units(from, std::min(base_ + static_cast<Units>(end), from + kMostText));
    });
  }
  using QAccessibleWidget::text; // the names (QAccessible::Text) stay the widget's

  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                       int* end) const override {
    return around(0, offset, type, start, end);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                           int* end) const override {
    return around(-1, offset, type, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                          int* end) const override {
    return around(1, offset, type, start, end);
  }

  int cursorPosition() const override {
    return answer(0, [&] {
      count();
      return tooffset(source()->accesscaret());
    });
  }
  void setCursorPosition(int position) override {
    act([&](PanelAccessSource& src) {
      const std::uint64_t b = tobyte(position);
      src.accessselect(b, b);
    });
  }

  int selectionCount() const override {
    return answer(0, [&] { return source()->accesscaret() != source()->accessanchor() ? 1 : 0; });
  }
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    runguarded([&] {
      const PanelAccessSource* src = source();
      if (!src || index != 0 || src->accesscaret() == src->accessanchor()) return;
      count();
      const std::uint64_t caret = src->accesscaret(), anchor = src->accessanchor();
      *start = tooffset(std::min(caret, anchor));
      *end = tooffset(std::max(caret, anchor));
    });
  }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index != 0) return;
    act([&](PanelAccessSource& src) { src.accessselect(src.accesscaret(), src.accesscaret()); });
  }
  void setSelection(int index, int start, int end) override {
    if (index != 0) return;
    act([&](PanelAccessSource& src) { src.accessselect(tobyte(start), tobyte(end)); });
  }

  QRect characterRect(int offset) const override {
    return answer(QRect(), [&] {
      const QRect r = source()->accessrect(tobyte(offset));
      return r.isEmpty() ? QRect() : r.translated(widget()->mapToGlobal(QPoint(0, 0)));
    });
  }
  int offsetAtPoint(const QPoint& point) const override {
    return answer(-1, [&] {
      const QPoint local = widget()->mapFromGlobal(point);
      if (!widget()->rect().contains(local)) return -1;
      count();
      return tooffset(source()->accessoffsetat(local));
    });
  }
  void scrollToSubstring(int start, int end) override {
    act([&](PanelAccessSource& src) {
      const std::uint64_t from = tobyte(std::min(start, end));
      src.accessshow(from, tobyte(std::max(start, end)) - from);
    });
  }
  QString attributes(int offset, int* start, int* end) const override {
    // One plain run: no attributes anywhere.
    Q_UNUSED(offset);
    *start = 0;
    *end = characterCount();
    return QString();
  }

  // --- QAccessibleEditableTextInterface ---

  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    act([&](PanelAccessSource& src) {
      if (src.accessreadonly()) return;
      const std::uint64_t from = tobyte(std::min(start, end));
      const std::uint64_t to = tobyte(std::max(start, end));
      src.accessreplace(from, to - from, panelbytes(text, src.accessencoding()));
    });
  }

  // --- Events ---

  void textchanged(std::uint64_t pos, std::uint64_t removedlength, const std::string_view* removed,
                   std::uint64_t added) {
    count();
    const Units at = index_.unitof(model(), pos);
    if (at < base_ || at > base_ + span_) return; // outside the window no client reads
    const int offset = static_cast<int>(at - base_);
    const QString inserted =
        units(at, std::min(index_.unitof(model(), pos + added), at + kMostEvent));
    QString gone;
    if (removed) {
      gone = decode(removed->substr(0, kMostEvent));
    } else {
      // The bytes are gone: their number stands for them, as blanks.
      gone = QString(static_cast<qsizetype>(std::min(removedlength, kMostEvent)), u' ');
    }
    if (gone.isEmpty() && inserted.isEmpty()) return;
    if (gone.isEmpty()) {
      QAccessibleTextInsertEvent event(this, offset, inserted);
      send(event);
    } else if (inserted.isEmpty()) {
      QAccessibleTextRemoveEvent event(this, offset, gone);
      send(event);
    } else {
      QAccessibleTextUpdateEvent event(this, offset, gone, inserted);
      send(event);
    }
  }
  void caretmoved() {
    QAccessibleTextCursorEvent event(this, cursorPosition());
    send(event);
  }
  void selectionchanged() {
    int start = 0, end = 0;
    selection(0, &start, &end);
    if (start == end) start = end = cursorPosition();
    QAccessibleTextSelectionEvent event(this, start, end);
    event.setCursorPosition(cursorPosition());
    send(event);
  }

private:
  // The view while it is one: while the widget is destroyed, Qt may still ask its interface,
  // and the view's part of it is gone by then.
  PanelAccessSource* source() const { return dynamic_cast<PanelAccessSource*>(object()); }
  const engine::BlockText& model() const { return source()->accesstext(); }

  // The answer of f, or the fallback when the view is gone or f fails (no error crosses Qt).
  template <class T, class F> T answer(T fallback, F&& f) const {
    T result = fallback;
    if (source()) runguarded([&] { result = f(); });
    return result;
  }
  template <class F> void act(F&& f) {
    if (PanelAccessSource* src = source()) runguarded([&] { f(*src); });
  }

  // The units clients see (and the window, past INT_MAX of them).
  int count() const {
    PanelAccessSource& src = *source();
    index_.setencoding(src.accessencoding());
    const Units total = index_.unitcount(model());
    if (total <= kSpan) {
      base_ = 0;
      span_ = total;
    } else {
      const Units caret = index_.unitof(model(), src.accesscaret());
      const Units most = total - kSpan;
      const bool near =
          (base_ > 0 && caret < base_ + kEdge) || (base_ < most && caret > base_ + kSpan - kEdge);
      if (base_ > most || span_ != kSpan || near)
        base_ = std::min(most, caret > kSpan / 2 ? caret - kSpan / 2 : 0);
      span_ = kSpan;
    }
    return static_cast<int>(span_);
  }
  // An offset of the window to a byte offset (after count()).
  std::uint64_t tobyte(int offset) const {
    count();
    const Units u = base_ + static_cast<Units>(std::clamp<Units>(std::max(offset, 0), 0, span_));
    return index_.byteof(model(), u);
  }
  int tooffset(std::uint64_t byte) const {
    const Units u = index_.unitof(model(), byte);
    return static_cast<int>(std::clamp(u, base_, base_ + span_) - base_);
  }

  QString decode(std::string_view bytes) const {
    std::u16string out;
    engine::appendunits(index_.encoding(), bytes, out);
    return QString(reinterpret_cast<const QChar*>(out.data()), static_cast<qsizetype>(out.size()));
  }
  // The units [from, to) of the text, read from the view.
  QString units(Units from, Units to) const {
    if (to <= from) return QString();
    const std::uint64_t b0 = index_.byteof(model(), from);
    std::uint64_t b1 = index_.byteof(model(), to);
    if (index_.unitof(model(), b1) < to) b1 += 4; // `to` splits a surrogate pair: take it whole
    std::string bytes;
    source()->accessread(b0, b1 - b0, bytes);
    return decode(bytes).mid(static_cast<qsizetype>(from - index_.unitof(model(), b0)),
                             static_cast<qsizetype>(to - from));
  }

  // The line that holds byte b, or the piece of it for a long one, in bytes.
  struct Bytes {
    std::uint64_t from = 0, to = 0;
    std::uint64_t linefrom = 0, lineto = 0;
  };
  Bytes lineof(std::uint64_t b) const {
    const engine::BlockText& t = model();
    const std::uint64_t line = t.lineof(b);
    Bytes r;
    r.linefrom = t.linestart(line);
    r.lineto = line + 1 < t.linecount() ? t.linestart(line + 1) : t.size();
    r.from = r.linefrom;
    r.to = r.lineto;
    if (r.lineto - r.linefrom > kPiece) {
      auto cut = [&](std::uint64_t k) {
        return std::min(r.lineto, index_.charstart(t, r.linefrom + k * kPiece));
      };
      std::uint64_t k = (b - r.linefrom) / kPiece;
      if (b >= cut(k + 1)) ++k; // b's character holds the cut
      r.from = cut(k);
      r.to = cut(k + 1);
    }
    return r;
  }

  // The item of the kind that holds unit u (u at the end: what ends there, or an empty item).
  Item itemat(Units u, QAccessible::TextBoundaryType type) const {
    const std::uint64_t b = index_.byteof(model(), u);
    const Bytes line = lineof(b);
    if (type != QAccessible::CharBoundary && type != QAccessible::WordBoundary)
      return {index_.unitof(model(), line.from), index_.unitof(model(), line.to)};
    // Characters and words: Qt's finder over the line (or piece) and a margin each side.
    const std::uint64_t w0 =
        index_.charstart(model(), line.from - std::min(kMargin, line.from - line.linefrom));
    const std::uint64_t w1 = index_.charstart(model(), std::min(line.lineto, line.to + kMargin));
    const Units u0 = index_.unitof(model(), w0);
    std::string bytes;
    source()->accessread(w0, w1 - w0, bytes);
    const QString s = decode(bytes);
    const auto pos = static_cast<qsizetype>(u - u0);
    if (pos >= s.size()) return {u, u};
    const bool words = type == QAccessible::WordBoundary;
    QTextBoundaryFinder finder(words ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Grapheme,
                               s);
    // Words: only the boundaries that start or end one count, so a run of spaces or
    // punctuation between two words is one item.
    auto counts = [&] {
      return !words || finder.position() == 0 || finder.position() == s.size() ||
             (finder.boundaryReasons() &
              (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem));
    };
    finder.setPosition(pos);
    if (!finder.isAtBoundary() || !counts())
      while (finder.toPreviousBoundary() > 0 && !counts()) {
      }
    const qsizetype from = std::max<qsizetype>(finder.position(), 0);
    finder.setPosition(pos);
    while (finder.toNextBoundary() > 0 && !counts()) {
    }
    const qsizetype to = finder.position() < 0 ? s.size() : finder.position();
    return {u0 + static_cast<Units>(from), u0 + static_cast<Units>(to)};
  }

  // textAt/Before/AfterOffset: the item at the offset (which 0), before it (-1) or after it (1).
  QString around(int which, int offset, QAccessible::TextBoundaryType type, int* start,
                 int* end) const {
    *start = *end = -1;
    return answer(QString(), [&] {
      const int n = count();
      if (offset == -1) offset = n;
      if (offset < 0 || offset > n) return QString();
      if (type == QAccessible::NoBoundary) {
        if (which != 0) return QString();
        // Not the whole text: the block of it that holds the offset.
        const Units k = static_cast<Units>(offset) / kBlock * kBlock;
        const Units last = std::min<Units>(k + kBlock, static_cast<Units>(n));
        *start = static_cast<int>(k);
        *end = static_cast<int>(last);
        return units(base_ + k, base_ + last);
      }
      const Units u = base_ + static_cast<Units>(offset);
      Item item = itemat(u, type);
      if (which < 0) {
        if (item.from == 0 || item.from <= base_) return QString();
        item = itemat(item.from - 1, type);
      } else if (which > 0) {
        if (item.to == item.from || item.to > base_ + span_) return QString();
        const Item next = itemat(item.to, type);
        // Past the end only the empty last line is an item (after a final line break).
        const bool line = type != QAccessible::CharBoundary && type != QAccessible::WordBoundary;
        if (next.from != item.to || (next.to == next.from && !line)) return QString();
        item = next;
      }
      item.from = std::clamp(item.from, base_, base_ + span_);
      item.to = std::clamp(item.to, item.from, base_ + span_);
      *start = static_cast<int>(item.from - base_);
      *end = static_cast<int>(item.to - base_);
      return units(item.from, item.to);
    });
  }

  mutable engine::CharIndex index_;
  mutable Units base_ = 0; // the window: [base_, base_ + span_)
  mutable Units span_ = 0;
};

QAccessibleInterface* panelfactory(const QString& key, QObject* object) {
  // Asked once per class of the object, most derived first: the view answers to its own.
  if (!object || !object->isWidgetType() || key != QLatin1String(object->metaObject()->className()))
    return nullptr;
  if (!dynamic_cast<PanelAccessSource*>(object)) return nullptr;
  return new PanelAccessible(static_cast<QWidget*>(object));
}

void (*receiver)(QAccessibleEvent*) = nullptr; // setpanelaccessreceiver()

// Whether a client listens: the test that makes a notification cost nothing without one.
bool listening() {
  return receiver || QAccessible::isActive();
}

void send(QAccessibleEvent& event) {
  if (receiver)
    receiver(&event);
  else
    send(event);
}

PanelAccessible* accessibleof(QWidget* view) {
  if (!view || !listening()) return nullptr;
  return dynamic_cast<PanelAccessible*>(QAccessible::queryAccessibleInterface(view));
}

} // namespace

void installpanelaccess() {
  static const bool installed = [] {
    QAccessible::installFactory(panelfactory);
    return true;
  }();
  Q_UNUSED(installed);
}

void setpanelaccessreceiver(void (*to)(QAccessibleEvent*)) {
  receiver = to;
}

void notifyaccesstext(QWidget* view, std::uint64_t pos, std::string_view removed,
                      std::uint64_t added) {
  if (!listening()) return;
  runguarded([&] {
    if (PanelAccessible* a = accessibleof(view))
      a->textchanged(pos, removed.size(), &removed, added);
  });
}

void notifyaccesstextlength(QWidget* view, std::uint64_t pos, std::uint64_t removedlength,
                            std::uint64_t added) {
  if (!listening()) return;
  runguarded([&] {
    if (PanelAccessible* a = accessibleof(view)) a->textchanged(pos, removedlength, nullptr, added);
  });
}

void notifyaccesscaret(QWidget* view) {
  if (!listening()) return;
  runguarded([&] {
    if (PanelAccessible* a = accessibleof(view)) a->caretmoved();
  });
}

void notifyaccessselection(QWidget* view) {
  if (!listening()) return;
  runguarded([&] {
    if (PanelAccessible* a = accessibleof(view)) a->selectionchanged();
  });
}

} // namespace platform

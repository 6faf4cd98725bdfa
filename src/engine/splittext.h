#pragma once
// A text as it lies in memory: in order, in any number of pieces (the two of a gap buffer, the
// blocks of a panel's model), read where it lies rather than joined into one string first.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class SplitText {
public:
  class Reader;

  SplitText() = default;
  // One or two pieces: the views are held inside, so the value may be passed around freely as
  // long as the bytes stay.
  explicit SplitText(std::string_view whole) : own_{whole, {}}, count_(1), size_(whole.size()) {}
  SplitText(std::string_view head, std::string_view tail)
      : own_{head, tail}, count_(2), size_(head.size() + tail.size()) {}
  // Any number of pieces, in order, empty ones allowed. The views themselves are not copied:
  // the array must outlive this value and every copy of it.
  explicit SplitText(std::span<const std::string_view> pieces);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The pieces; for one or two, they lie inside this value, so a temporary has none to give.
  std::span<const std::string_view> pieces() const& { return {many_ ? many_ : own_, count_}; }
  std::span<const std::string_view> pieces() const&& = delete;

  // The byte at i (i < size()). It walks the pieces, not the bytes, from the nearer end: fine
  // for a few reads; a reader that goes to and fro around one place takes a Reader.
  unsigned char operator[](std::size_t i) const;
  // Calls f(std::string_view) with the parts of the bytes [from, to) in order, piece by piece
  // (no empty part, nothing copied).
  template <class F> void each(std::size_t from, std::size_t to, F&& f) const;
  // The same through a reader of this text, which stays near where it read last.
  template <class F> void each(Reader& reader, std::size_t from, std::size_t to, F&& f) const;
  // Appends the bytes [pos, pos + len) to out.
  void copy(std::size_t pos, std::size_t len, std::string& out) const;
  // The last n bytes (the whole text when it is shorter), read from the end without touching
  // the rest.
  std::string lastchars(std::size_t n) const;
  // The only piece that is not empty, or an empty view when the text is empty; false when the
  // text lies in more than one piece. The whole-text functions are faster on one piece.
  bool single(std::string_view& whole) const;

private:
  std::string_view own_[2];
  const std::string_view* many_ = nullptr;
  std::size_t count_ = 0;
  std::size_t size_ = 0;
};

// Reads a SplitText by position, remembering the piece it read last: reads near each other cost
// a step or none, wherever they are. Holds on to the SplitText's pieces (for one or two pieces,
// the SplitText itself), so it must not outlive it.
class SplitText::Reader {
public:
  explicit Reader(const SplitText& text) : pieces_(text.pieces()), size_(text.size()) {}
  explicit Reader(const SplitText&& text) = delete;

  // The byte at i (i < size()).
  unsigned char operator[](std::size_t i) {
    if (i - base_ >= piece_.size()) seek(i);
    return static_cast<unsigned char>(piece_[i - base_]);
  }
  // The rest of the piece that holds byte i (i < size()), from i on: never empty.
  std::string_view from(std::size_t i) {
    if (i - base_ >= piece_.size()) seek(i);
    return piece_.substr(i - base_);
  }

private:
  void seek(std::size_t i);

  std::span<const std::string_view> pieces_;
  std::size_t size_;
  // The piece read last, its index and the offset of its first byte (an empty view before
  // the first read, which makes every index miss it).
  std::string_view piece_;
  std::size_t index_ = 0;
  std::size_t base_ = 0;
  bool started_ = false;
};

template <class F> void SplitText::each(std::size_t from, std::size_t to, F&& f) const {
  Reader reader(*this);
  each(reader, from, to, f);
}

template <class F>
void SplitText::each(Reader& reader, std::size_t from, std::size_t to, F&& f) const {
  if (to > size_) to = size_;
  while (from < to) {
    std::string_view part = reader.from(from);
    if (part.size() > to - from) part = part.substr(0, to - from);
    f(part);
    from += part.size();
  }
}

} // namespace engine

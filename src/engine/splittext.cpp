/*
 * Reads text that lies in several ordered pieces without joining them. The constructor sums the
 * piece sizes. Byte access, copying and the read of the last characters all go through a Reader,
 * which finds the right piece from the nearer end and then steps on from the piece it last held.
 */
#include "engine/splittext.h"

#include <algorithm>

namespace engine {

SplitText::SplitText(std::span<const std::string_view> pieces)
    : many_(pieces.data()), count_(pieces.size()) {
  for (std::string_view piece : pieces)
    size_ += piece.size();
}

unsigned char SplitText::operator[](std::size_t i) const {
  Reader reader(*this);
  return reader[i];
}

void SplitText::copy(std::size_t pos, std::size_t len, std::string& out) const {
  each(pos, pos + len, [&](std::string_view part) { out.append(part); });
}

std::string SplitText::lastchars(std::size_t n) const {
  // The clamp keeps size_ - n from wrapping. A 5-byte text asked for 8 bytes returns all 5.
  n = std::min(n, size_);
  std::string last;
  last.reserve(n);
  copy(size_ - n, n, last);
  return last;
}

bool SplitText::single(std::string_view& whole) const {
  whole = {};
  for (std::string_view piece : pieces()) {
    if (piece.empty()) continue;
    if (!whole.empty()) return false;
    whole = piece;
  }
  return true;
}

void SplitText::Reader::seek(std::size_t i) {
  if (!started_) {
    started_ = true;
    if (i > size_ / 2) { // nearer the end: walk from there
      index_ = pieces_.size();
      base_ = size_;
    }
  }
  // Steps back until base_ <= i. With a size of 100 and i = 80, this starts at base_ 100 and
  // subtracts piece sizes from the end.
  while (i < base_) {
    --index_;
    base_ -= pieces_[index_].size();
  }
  // Forward past the pieces that end at or before i, the empty ones among them.
  while (i >= base_ + pieces_[index_].size()) {
    base_ += pieces_[index_].size();
    ++index_;
  }
  piece_ = pieces_[index_];
}

} // namespace engine

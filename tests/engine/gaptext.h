#pragma once
// A text held as an editor's gap buffer holds it, for feeding live counters: edits happen at
// the gap, which moves there first.
#include "engine/livecount.h"

#include <string>
#include <string_view>
#include <vector>

namespace enginetest {

// head_ before the gap, tail_ after it (stored in order).
class GapText {
public:
  explicit GapText(std::string text = {}) : head_(std::move(text)) {}

  engine::SplitText pieces() const { return {head_, tail_}; }
  std::string whole() const { return head_ + tail_; }
  std::size_t size() const { return head_.size() + tail_.size(); }
  std::uint64_t serial() const { return edit_.serial; }
  const engine::TextEdit& lastedit() const { return edit_; }

  void movegap(std::size_t pos) {
    if (pos < head_.size()) {
      tail_.insert(0, head_, pos);
      head_.resize(pos);
    } else if (pos > head_.size()) {
      const std::size_t take = pos - head_.size();
      head_.append(tail_, 0, take);
      tail_.erase(0, take);
    }
  }

  void replace(std::size_t pos, std::size_t len, std::string_view added) {
    movegap(pos);
    edit_.pos = pos;
    edit_.removed = tail_.substr(0, len);
    edit_.added = added.size();
    ++edit_.serial;
    tail_.erase(0, len);
    head_.append(added);
  }

private:
  std::string head_;
  std::string tail_;
  engine::TextEdit edit_;
};

// The text cut into the two pieces of a gap buffer at every place.
inline std::vector<engine::SplitText> everycut(std::string_view text) {
  std::vector<engine::SplitText> cuts;
  for (std::size_t h = 0; h <= text.size(); ++h)
    cuts.push_back({text.substr(0, h), text.substr(h)});
  return cuts;
}

} // namespace enginetest

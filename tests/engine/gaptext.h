#pragma once
// A text held as an editor holds it, for feeding live counters: in the two pieces of a gap
// buffer (edits happen at the gap, which moves there first), or in many pieces as a panel's
// block model holds it. And the cuts of a text into pieces that the piecewise functions must
// not notice.
#include "engine/livecount.h"

#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace enginetest {

// Random cut points, none of them empty pieces, in pieces of 1 to maxpiece bytes.
inline std::vector<std::string_view> randomcut(std::string_view text, std::mt19937& rng,
                                               std::size_t maxpiece) {
  std::vector<std::string_view> pieces;
  std::uniform_int_distribution<std::size_t> len(1, maxpiece);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = std::min(len(rng), text.size() - at);
    pieces.push_back(text.substr(at, n));
    at += n;
  }
  return pieces;
}

// head_ before the gap, tail_ after it (stored in order). In blocks, the pieces handed out are
// the whole text cut anew after every edit, a few bytes each (some a single byte).
class GapText {
public:
  enum class Layout { gap, blocks };

  explicit GapText(std::string text = {}, Layout layout = Layout::gap, unsigned seed = 1)
      : head_(std::move(text)), layout_(layout), rng_(seed) {
    recut();
  }
  // The blocks point into the text held here.
  GapText(const GapText&) = delete;
  GapText& operator=(const GapText&) = delete;

  engine::SplitText pieces() const {
    if (layout_ == Layout::blocks) return engine::SplitText(std::span(blocks_));
    return {head_, tail_};
  }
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
    recut();
  }

  void replace(std::size_t pos, std::size_t len, std::string_view added) {
    movegap(pos);
    edit_.pos = pos;
    edit_.removed = tail_.substr(0, len);
    edit_.added = added.size();
    ++edit_.serial;
    tail_.erase(0, len);
    head_.append(added);
    recut();
  }

private:
  void recut() {
    if (layout_ != Layout::blocks) return;
    joined_ = whole();
    blocks_ = randomcut(joined_, rng_, 7);
  }

  std::string head_;
  std::string tail_;
  engine::TextEdit edit_;
  Layout layout_;
  std::mt19937 rng_;
  std::string joined_;
  std::vector<std::string_view> blocks_;
};

// A text cut into pieces, held with the views a SplitText reads.
struct Cut {
  std::vector<std::string_view> pieces;

  engine::SplitText text() const { return engine::SplitText(std::span(pieces)); }
  std::string shown() const {
    std::string s;
    for (std::size_t i = 0; i < pieces.size(); ++i)
      (s += i ? " | " : "") += pieces[i];
    return "[" + s + "] in " + std::to_string(pieces.size());
  }
};

// The text cut in the ways a panel may hold it: whole; in two pieces at every place; in three
// at every pair of places (at random pairs for a long text); in many pieces at random places,
// a byte or a few each; a byte a piece; and with empty pieces between and around.
inline std::vector<Cut> everycut(std::string_view text) {
  std::vector<Cut> cuts;
  const std::size_t n = text.size();
  cuts.push_back({{text}});
  for (std::size_t h = 0; h <= n; ++h)
    cuts.push_back({{text.substr(0, h), text.substr(h)}});
  std::mt19937 rng(static_cast<unsigned>(n) * 7919u + 17u);
  const auto three = [&](std::size_t a, std::size_t b) {
    cuts.push_back({{text.substr(0, a), text.substr(a, b - a), text.substr(b)}});
  };
  if (n <= 24) {
    for (std::size_t a = 0; a <= n; ++a)
      for (std::size_t b = a; b <= n; ++b)
        three(a, b);
  } else {
    std::uniform_int_distribution<std::size_t> place(0, n);
    for (int k = 0; k < 64; ++k) {
      const std::size_t a = place(rng), b = place(rng);
      three(std::min(a, b), std::max(a, b));
    }
  }
  for (std::size_t maxpiece : {2u, 3u, 5u, 16u})
    for (int k = 0; k < 4; ++k)
      cuts.push_back({randomcut(text, rng, maxpiece)});
  Cut bytes = {randomcut(text, rng, 1)};
  cuts.push_back(bytes);
  Cut spaced;
  for (std::string_view byte : bytes.pieces) {
    spaced.pieces.push_back(text.substr(0, 0));
    spaced.pieces.push_back(byte);
  }
  spaced.pieces.push_back(text.substr(n));
  cuts.push_back(spaced);
  return cuts;
}

} // namespace enginetest

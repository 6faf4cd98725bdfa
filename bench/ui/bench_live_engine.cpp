// The live counters timed against the full count they stand in for, keystroke by keystroke,
// on a gap buffer like the panel's, with no editor around them: the keys typed in the middle
// of each text (typing_texts.h), each key's live count and a full count of the same two pieces
// timed in turn. Not a test: it prints a table and checks every live count against the full
// count.
//
//   bench_live_engine [--sizes 10,50] [--keys 200] [--texts ordinary|all|1,3,...]
//
// Exit code 1 when a live count ever differed from the full count.
#include "engine/counting.h"
#include "engine/livecount.h"
#include "typing_texts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace typingbench {

namespace {

using Clock = std::chrono::steady_clock;

// A gap buffer: the text before the gap, the gap, the text after it; edits happen at the gap.
class GapBuffer {
public:
  GapBuffer(const std::string& text, std::size_t cursor) {
    buf_.assign(text.size() + kGrow, '\0');
    std::memcpy(buf_.data(), text.data(), cursor);
    gapstart_ = cursor;
    gapend_ = buf_.size() - (text.size() - cursor);
    std::memcpy(buf_.data() + gapend_, text.data() + cursor, text.size() - cursor);
  }
  engine::SplitText pieces() const {
    return {{buf_.data(), gapstart_}, {buf_.data() + gapend_, buf_.size() - gapend_}};
  }
  const engine::TextEdit& lastedit() const { return edit_; }
  std::uint64_t serial() const { return edit_.serial; }

  // A key at the gap: a character typed, or Backspace.
  void key(int key) {
    edit_.removed.clear();
    edit_.added = 0;
    if (key == kBackspace) {
      if (gapstart_ == 0) return;
      edit_.removed.assign(1, buf_[--gapstart_]);
      edit_.pos = gapstart_;
    } else {
      if (gapstart_ == gapend_) grow();
      edit_.pos = gapstart_;
      buf_[gapstart_++] = static_cast<char>(key);
      edit_.added = 1;
    }
    ++edit_.serial;
  }

private:
  static constexpr std::size_t kGrow = 1 << 16;
  void grow() {
    const std::size_t tail = buf_.size() - gapend_;
    buf_.resize(buf_.size() + kGrow);
    std::memmove(buf_.data() + buf_.size() - tail, buf_.data() + gapend_, tail);
    gapend_ = buf_.size() - tail;
  }

  std::string buf_;
  std::size_t gapstart_ = 0;
  std::size_t gapend_ = 0;
  engine::TextEdit edit_;
};

struct Stats {
  double median = 0;
  double p90 = 0;
};

Stats statsof(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 9 / 10)]};
}

enum class Mode { charswords, wholewords, substrings };
constexpr Mode kModes[] = {Mode::charswords, Mode::wholewords, Mode::substrings};
const char* modename(Mode mode) {
  switch (mode) {
  case Mode::charswords:
    return "chars+words";
  case Mode::wholewords:
    return "whole words";
  default:
    return "substrings";
  }
}

// The count the live counter keeps, and the same count done in full over both pieces with the
// block kernels (what the live counter falls back to).
struct Counting {
  Mode mode;
  std::string_view word;
  engine::LiveCounter live;

  std::uint64_t kept(const GapBuffer& text) {
    if (mode == Mode::charswords) {
      const auto cw = live.charswords(text.pieces(), text.serial(), &text.lastedit());
      return cw.chars * 1000003 + cw.words;
    }
    return live.word(text.pieces(), text.serial(), &text.lastedit(), word, false,
                     mode == Mode::wholewords);
  }
  std::uint64_t full(const GapBuffer& text) const {
    const engine::SplitText pieces = text.pieces();
    if (mode == Mode::charswords) {
      engine::CharWordCounter counter;
      for (std::string_view piece : pieces.pieces())
        counter.feed(piece);
      return counter.chars() * 1000003 + counter.words();
    }
    engine::WordOccurrenceCounter counter(word, false, mode == Mode::wholewords);
    for (std::string_view piece : pieces.pieces())
      counter.feed(piece);
    return counter.finish();
  }
};

template <class F> double timems(F&& f) {
  const auto start = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Prints the table; returns the number of keystrokes whose live count differed from the full
// count.
int enginetyping(const std::vector<TypingText>& texts, const std::vector<std::size_t>& sizesmb,
                 int keycount) {
  int wrong = 0;
  std::printf("=== the live counters alone (no editor): %d keys typed in the middle of each "
              "text, each key's live count timed against a full count of the two pieces, in "
              "turn ===\n",
              keycount);
  std::printf("%-34s %-5s %-12s %3s  %17s  %17s  %9s %9s  %s\n", "text", "word", "mode", "MB",
              "live med/p90 ms", "full med/p90 ms", "full/live", "p90 ratio", "equal");
  for (const TypingText& t : texts) {
    for (std::size_t mb : sizesmb) {
      const std::string text = t.make(mb * 1000 * 1000);
      const std::vector<int> keys = keystrokes(t, keycount);
      for (Mode mode : kModes) {
        GapBuffer buffer(text, text.size() / 2);
        Counting counting{mode, t.word, engine::LiveCounter()};
        counting.kept(buffer); // the first count is a full one; the keys are deltas
        std::vector<double> live, full;
        int mismatches = 0;
        for (std::size_t k = 0; k < keys.size(); ++k) {
          buffer.key(keys[k]);
          std::uint64_t kept = 0, whole = 0;
          // Alternate which side goes first, so neither always finds the caches the other left.
          if (k % 2 == 0) {
            live.push_back(timems([&] { kept = counting.kept(buffer); }));
            full.push_back(timems([&] { whole = counting.full(buffer); }));
          } else {
            full.push_back(timems([&] { whole = counting.full(buffer); }));
            live.push_back(timems([&] { kept = counting.kept(buffer); }));
          }
          mismatches += kept != whole;
        }
        wrong += mismatches;
        const Stats l = statsof(live), f = statsof(full);
        std::printf("%-34s %-5.*s %-12s %3zu  %8.4f %8.4f  %8.4f %8.4f  %8.1fx %8.1fx  %s\n",
                    t.name, static_cast<int>(t.word.size()), t.word.data(), modename(mode), mb,
                    l.median, l.p90, f.median, f.p90, f.median / l.median, f.p90 / l.p90,
                    mismatches == 0 ? "yes" : "NO !!!");
        std::fflush(stdout);
      }
    }
  }
  return wrong;
}

} // namespace

} // namespace typingbench

int main(int argc, char** argv) {
  std::vector<std::size_t> sizes = {10, 50};
  int keycount = 200;
  std::vector<typingbench::TypingText> texts = typingbench::typingtexts();
  for (int i = 1; i < argc; i += 2) {
    // Every option takes a value; one without is not understood.
    const std::string_view option = i + 1 < argc ? argv[i] : "";
    const char* value = i + 1 < argc ? argv[i + 1] : "";
    if (option == "--keys") {
      keycount = std::atoi(value);
    } else if (option == "--texts") {
      texts = typingbench::choosetexts(value);
    } else if (option == "--sizes") {
      sizes.clear();
      for (std::string_view list = value; !list.empty();) {
        const std::size_t comma = std::min(list.find(','), list.size());
        sizes.push_back(std::strtoull(std::string(list.substr(0, comma)).c_str(), nullptr, 10));
        list.remove_prefix(std::min(comma + 1, list.size()));
      }
    } else {
      std::fprintf(stderr, "usage: bench_live_engine [--sizes 10,50] [--keys 200] [--texts "
                           "ordinary|all|1,3,...]\n");
      return 2;
    }
  }
  const int wrong = typingbench::enginetyping(texts, sizes, keycount);
  std::printf("\n%s\n", wrong == 0 ? "All live counts matched a full count."
                                   : "!!! LIVE COUNTS DIFFERED FROM A FULL COUNT !!!");
  return wrong == 0 ? 0 : 1;
}

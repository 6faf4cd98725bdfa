// The engine's functions over a 100 MB English-like text with CR LF line breaks, per
// instruction-set level where the level matters. Figures are bytes of input per second.
// The Count and Find Next commands also over 256 MB held as a panel's model holds it, in
// blocks, against the same text in one piece.
#include "engine/blocktext.h"
#include "engine/counting.h"
#include "engine/detail/kernels.h"
#include "engine/findnext.h"
#include "engine/replace.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using engine::detail::Level;

// 100u << 20 is 104,857,600 bytes, and text() cuts the prose to exactly this size.
constexpr std::size_t kTextSize = 100u << 20;

// Deterministic prose: words drawn with a strong bias to the common ones, commas and full
// stops, a few apostrophes and hyphens, lines of about 70 characters ended by CR LF.
const std::string& text() {
  // A function-local static built by an immediately called lambda: the text is generated once, on
  // the first call, and main makes that call before any benchmark runs.
  static const std::string t = [] {
    static const char* const kWords[] = {"the",        "of",
                                         "and",        "to",
                                         "a",          "in",
                                         "is",         "it",
                                         "that",       "was",
                                         "for",        "on",
                                         "are",        "with",
                                         "they",       "be",
                                         "at",         "one",
                                         "have",       "this",
                                         "from",       "by",
                                         "hot",        "word",
                                         "but",        "what",
                                         "some",       "can",
                                         "out",        "other",
                                         "were",       "all",
                                         "there",      "when",
                                         "up",         "use",
                                         "your",       "how",
                                         "said",       "an",
                                         "each",       "she",
                                         "which",      "do",
                                         "their",      "time",
                                         "if",         "will",
                                         "way",        "about",
                                         "many",       "then",
                                         "them",       "write",
                                         "would",      "like",
                                         "so",         "these",
                                         "her",        "long",
                                         "make",       "thing",
                                         "see",        "him",
                                         "two",        "has",
                                         "look",       "more",
                                         "day",        "could",
                                         "go",         "come",
                                         "did",        "number",
                                         "sound",      "no",
                                         "most",       "people",
                                         "my",         "over",
                                         "The",        "It",
                                         "don't",      "isn't",
                                         "well-known", "mother-in-law",
                                         "theme",      "other"};
    constexpr std::size_t kCount = std::size(kWords);
    std::string s;
    s.reserve(kTextSize + 64);
    // A fixed, nonzero seed, so every run of the program produces the same text byte for byte.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    // A xorshift step with shifts 13, 7 and 17. A zero state would stay zero forever, so the state
    // must start nonzero, as the seed above does.
    const auto next = [&state] {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      return state;
    };
    std::size_t line = 0;
    while (s.size() < kTextSize) {
      const std::uint64_t r = next();
      // Two draws, keep the smaller: common words come up more often.
      const std::size_t a = r % kCount, b = (r >> 20) % kCount;
      s += kWords[a < b ? a : b];
      // The line length grows by a fixed 6 per word, not by the word's real length. Traced: after
      // k words line is 6k, and 6k > 70 first at k = 12, so every line holds twelve words.
      line += 6;
      // Bits 40 and up pick the punctuation. p == 0 (1 in 32) adds a full stop and p in 1..3 (3 in
      // 32) adds a comma, both placed before the space or line break.
      const unsigned p = (r >> 40) % 32;
      if (p == 0) {
        s += '.';
      } else if (p < 4) {
        s += ',';
      }
      if (line > 70) {
        s += "\r\n";
        line = 0;
      } else {
        s += ' ';
      }
    }
    // The loop overshoots by up to one word and its separator. Truncating to exactly kTextSize may
    // cut a word, or split the final CR from its LF.
    s.resize(kTextSize);
    return s;
  }();
  return t;
}

// Sets the kernels' instruction-set level for one scope. ok() tells whether setlevel accepted the
// level, and the destructor always goes back to the best level the machine supports, even after a
// refused level.
class LevelScope {
public:
  explicit LevelScope(Level level) : ok_(engine::detail::setlevel(level)) {}
  ~LevelScope() { engine::detail::setlevel(engine::detail::supportedlevel()); }
  bool ok() const { return ok_; }

private:
  bool ok_;
};

// Every single-text benchmark goes through here. The level is chosen before the timed loop, and
// f's result goes through DoNotOptimize so the call is not dropped.
template <class F> void run(benchmark::State& state, Level level, F f) {
  const std::string& t = text();
  LevelScope scope(level);
  // On an unsupported level the function returns before the loop. The scope still restores the
  // supported level on the way out.
  if (!scope.ok()) {
    state.SkipWithError("level not supported here");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(f(t));
  // Each iteration reads the whole text once, so the processed bytes are iterations × t.size().
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.size()));
}

// 256 MB of the same prose, once in one string and once in a panel's model, with a word to find
// only at its very end (Find Next reads all of it).
constexpr std::size_t kBigSize = 256u << 20;
// The generator's word list has no 'z', so this word occurs only where big() writes it. Find Next,
// whether matching case or not, therefore scans the full 256 MB.
constexpr std::string_view kAtTheEnd = "Zanzibar";

struct Big {
  std::string whole;
  engine::BlockText blocks;
};

// Built once on first use. The 100 MiB text is repeated until 256 MiB: two full copies make 200
// MiB, then the last append takes min(100, 56) = 56 MiB.
const Big& big() {
  static const Big b = [] {
    Big big;
    const std::string& t = text();
    big.whole.reserve(kBigSize);
    while (big.whole.size() < kBigSize)
      big.whole.append(t, 0, std::min(t.size(), kBigSize - big.whole.size()));
    // The last eight bytes are overwritten with the marker word, so its only match ends at the
    // text's last byte.
    big.whole.replace(kBigSize - kAtTheEnd.size(), kAtTheEnd.size(), kAtTheEnd);
    engine::BlockText::Builder builder;
    // The model is built from the very same bytes as whole, so both forms must give equal results.
    builder.append(big.whole);
    big.blocks = builder.finish();
    return big;
  }();
  return b;
}

// One command over the text in blocks and in one piece, in the same iteration: the time is the
// blocks' (handing the blocks out included, as a panel does for every command); the counters
// give both and their ratio.
template <class F> void blocksvswhole(benchmark::State& state, F f) {
  using Clock = std::chrono::steady_clock;
  const Big& b = big();
  double whole = 0, blocks = 0;
  std::size_t pieces = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // The one-piece run is timed between t0 and t1. The block run, from t1 to t2, includes
    // building the views vector.
    const auto one = f(engine::SplitText(std::string_view(b.whole)));
    const auto t1 = Clock::now();
    // views must outlive the call that follows, because the span passed to SplitText points into
    // it.
    const std::vector<std::string_view> views = b.blocks.blocks();
    const auto many = f(engine::SplitText(std::span(views)));
    const auto t2 = Clock::now();
    // A mismatch marks the benchmark as failed but lets the loop go on. Each run's result is
    // compared with the other's.
    if (one != many) state.SkipWithError("the blocks give another result");
    benchmark::DoNotOptimize(many);
    pieces = views.size();
    const double w = std::chrono::duration<double>(t1 - t0).count();
    const double k = std::chrono::duration<double>(t2 - t1).count();
    whole += w;
    blocks += k;
    // With UseManualTime, this value becomes the iteration's reported time, so the headline figure
    // is the block run alone.
    state.SetIterationTime(k);
  }
  const double n = static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBigSize));
  state.counters["whole_ms"] = whole / n * 1e3;
  state.counters["blocks_ms"] = blocks / n * 1e3;
  // A ratio below 1 means the blocks were faster than the single string.
  state.counters["blocks_per_whole"] = blocks / whole;
  state.counters["blocks"] = static_cast<double>(pieces);
}

// The byte-at-a-time word count, as a yardstick for the block kernels.
std::uint64_t bytewise_words(std::string_view t) {
  // starts counts non-separator bytes that follow a separator. lonely counts a glue byte standing
  // alone between separators, which was counted as a start and is taken back. s1 and s2 start true
  // so that the text's first byte counts as following a separator.
  std::uint64_t starts = 0, lonely = 0;
  bool s1 = true, s2 = true, g1 = false;
  for (char ch : t) {
    const auto c = static_cast<unsigned char>(ch);
    const bool s = engine::detail::issep(c);
    if (s) {
      // This fires on the separator after the glue byte, when the byte before that glue byte was
      // also a separator. For example, with '-' as glue and not a separator, " - " gives starts 1
      // and lonely 1, so 0 words.
      lonely += g1 && s2;
    } else {
      starts += s1;
    }
    // This shifts the two-byte history: s2 is the byte before last, s1 the last byte.
    s2 = s1;
    s1 = s;
    g1 = engine::detail::isglue(c);
  }
  return starts - lonely;
}

void registerall() {
  // Each level gets its own benchmark. run() marks as skipped any level the processor cannot run.
  const Level levels[] = {Level::portable, Level::ssse3, Level::avx2};
  // The byte-at-a-time count uses no kernels, so it runs only once, at the portable level.
  benchmark::RegisterBenchmark("countwords/bytewise", [](benchmark::State& s) {
    run(s, Level::portable, [](const std::string& t) { return bytewise_words(t); });
  });
  for (Level level : levels) {
    const std::string name = engine::detail::levelname(level);
    benchmark::RegisterBenchmark(("countwords/" + name).c_str(), [level](benchmark::State& s) {
      run(s, level, [](const std::string& t) { return engine::countwords(t); });
    });
    benchmark::RegisterBenchmark(("countchars/" + name).c_str(), [level](benchmark::State& s) {
      run(s, level, [](const std::string& t) { return engine::countchars(t); });
    });
    // Four variants of counting "the": whole word or substring, each with and without matching
    // case.
    for (bool whole : {false, true}) {
      for (bool matchcase : {true, false}) {
        const std::string variant = std::string(whole ? "whole" : "substring") +
                                    (matchcase ? "/matchcase/" : "/anycase/") + name;
        benchmark::RegisterBenchmark(("countword_the/" + variant).c_str(),
                                     [level, whole, matchcase](benchmark::State& s) {
                                       run(s, level, [whole, matchcase](const std::string& t) {
                                         return engine::countword(t, "the", matchcase, whole);
                                       });
                                     });
      }
    }
    benchmark::RegisterBenchmark(("replaceseq_comma_space/" + name).c_str(),
                                 [level](benchmark::State& s) {
                                   // One output buffer, reserved and touched before the
                                   // timed loop.
                                   std::string out(kTextSize + 4096, 'x');
                                   // clear() keeps the capacity, and the constructor above has
                                   // already written every byte. The timed replacements then reuse
                                   // memory that is already in place.
                                   out.clear();
                                   run(s, level, [&out](const std::string& t) {
                                     engine::replaceseq(t, ", ", ",", true, out);
                                     return out.size();
                                   });
                                 });
    benchmark::RegisterBenchmark(("replaceseq_comma_space_anycase/" + name).c_str(),
                                 [level](benchmark::State& s) {
                                   std::string out(kTextSize + 4096, 'x');
                                   out.clear();
                                   run(s, level, [&out](const std::string& t) {
                                     engine::replaceseq(t, ", ", ",", false, out);
                                     return out.size();
                                   });
                                 });
  }
  // Count (characters, words, a word's occurrences) and Find Next to the end, over 256 MB in a
  // panel's blocks against one piece.
  benchmark::RegisterBenchmark("blocks256MB/count",
                               [](benchmark::State& s) {
                                 blocksvswhole(s, [](engine::SplitText t) {
                                   // The three counts are folded into one value with weights 1, 3
                                   // and 7, so the one-piece and block results are compared as a
                                   // single number.
                                   return engine::countchars(t) + engine::countwords(t) * 3 +
                                          engine::countword(t, "the", false, false) * 7;
                                 });
                               })
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
  for (bool matchcase : {true, false})
    benchmark::RegisterBenchmark(matchcase ? "blocks256MB/findnext_matchcase"
                                           : "blocks256MB/findnext_anycase",
                                 [matchcase](benchmark::State& s) {
                                   blocksvswhole(s, [matchcase](engine::SplitText t) {
                                     // The search starts at offset 0, so it must read up to the
                                     // marker at the end.
                                     return engine::findnext(t, 0, kAtTheEnd, matchcase);
                                   });
                                 })
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
  // The streaming classes in 1 MiB pieces, as the command-line companion feeds them.
  benchmark::RegisterBenchmark("stream_charword_1MiB", [](benchmark::State& s) {
    run(s, engine::detail::supportedlevel(), [](const std::string& t) {
      engine::CharWordCounter c;
      // 1 MiB pieces, and substr clamps the last one. The 100 MiB text splits into exactly 100
      // pieces.
      for (std::size_t i = 0; i < t.size(); i += 1u << 20)
        c.feed(std::string_view(t).substr(i, 1u << 20));
      return c.words() + c.chars();
    });
  });
  benchmark::RegisterBenchmark("stream_replace_1MiB", [](benchmark::State& s) {
    std::string out;
    out.reserve(2u << 20);
    run(s, engine::detail::supportedlevel(), [&out](const std::string& t) {
      // A fresh replacer for each pass, so no state carries over between iterations. out is
      // cleared before each piece, and total adds up what each piece emitted.
      engine::SequenceReplacer r(", ", ",", true);
      std::size_t total = 0;
      for (std::size_t i = 0; i < t.size(); i += 1u << 20) {
        out.clear();
        r.feed(std::string_view(t).substr(i, 1u << 20), out);
        total += out.size();
      }
      out.clear();
      // finish() emits whatever the replacer still holds after the last piece, and that output is
      // counted too.
      r.finish(out);
      return total + out.size();
    });
  });
}

} // namespace

// Order matters here: the flags are parsed first, then the text is generated, then the benchmarks
// are registered and run. Because of this order the one-time generation never falls inside a
// measurement.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  text(); // generate outside every timed region
  registerall();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

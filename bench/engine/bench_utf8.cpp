// The UTF-8 path against the 8-bit path on the same bytes, at each instruction-set level. Each
// benchmark times both in the same run, alternately, and reports both speeds and their ratio
// (utf8_vs_8bit: above 1 is the UTF-8 path faster). Also the dense occurrence count and the
// encoding decision, in bytes of input per second.
#include "engine/counting.h"
#include "engine/detail/kernels.h"
#include "engine/encoding.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace {

using engine::Encoding;
using engine::detail::Level;

constexpr std::size_t kSize = 32u << 20;

std::uint64_t nextrandom(std::uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

// Words drawn from the list, separated by spaces and now and then a comma or CR LF.
std::string prose(const std::vector<std::string>& words) {
  std::string s;
  s.reserve(kSize + 64);
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  while (s.size() < kSize) {
    const std::uint64_t r = nextrandom(state);
    s += words[r % words.size()];
    const unsigned p = (r >> 40) % 16;
    s += p == 0 ? ", " : p == 1 ? "\r\n" : " ";
  }
  s.resize(kSize);
  return s;
}

const std::string& ascii() {
  static const std::string t = prose({"the", "of", "and", "to", "a", "in", "is", "it", "that",
                                      "was", "theme", "don't", "well-known", "people", "The"});
  return t;
}

// About a third of the characters are not ASCII: Greek, Russian and Chinese words among
// English ones.
const std::string& mixed() {
  static const std::string t =
      prose({"the", "and", "people", "that", "\xCE\xBA\xCE\xB1\xCE\xB9", // kai
             "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82",                 // logos
             "\xD0\xB8", "\xD0\xB4\xD0\xBE\xD0\xBC",                     // i, dom
             "\xE4\xBA\xBA", "\xE6\x97\xA5\xE6\x9C\xAC",                 // CJK
             "is", "word", "time", "of"});
  return t;
}

const std::string& windows1252() {
  static const std::string t = prose({"caf\xE9", "na\xEFve", "d\xE9j\xE0", "the", "and",
                                      "\xFC"
                                      "ber",
                                      "people"});
  return t;
}

const std::string& dense() {
  static const std::string t(20u << 20, 'a');
  return t;
}

// The thread's processor time, not the wall clock: on a shared machine a pause of the thread
// would land on one side of the ratio only.
double cputime() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class F> double seconds(F f) {
  const double start = cputime();
  benchmark::DoNotOptimize(f());
  return cputime() - start;
}

void setlevel(benchmark::State& state, Level level) {
  if (!engine::detail::setlevel(level)) state.SkipWithError("level not supported here");
}

template <class F8, class F>
void compare(benchmark::State& state, Level level, const std::string& text, F8 eightbit, F utf8) {
  setlevel(state, level);
  double t8 = 0, tu = 0;
  for (auto _ : state) {
    t8 += seconds([&] { return eightbit(text); });
    tu += seconds([&] { return utf8(text); });
  }
  const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(text.size());
  state.counters["8bit_GBps"] = bytes / t8 / 1e9;
  state.counters["utf8_GBps"] = bytes / tu / 1e9;
  state.counters["utf8_vs_8bit"] = t8 / tu;
  engine::detail::setlevel(engine::detail::supportedlevel());
}

template <class F> void speed(benchmark::State& state, Level level, const std::string& text, F f) {
  setlevel(state, level);
  for (auto _ : state)
    benchmark::DoNotOptimize(f(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  engine::detail::setlevel(engine::detail::supportedlevel());
}

const int kRegistered = [] {
  for (const Level level : {Level::portable, Level::ssse3, Level::avx2}) {
    const std::string l = engine::detail::levelname(level);
    const auto reg = [&](const std::string& name, auto f) {
      benchmark::RegisterBenchmark((name + "/" + l).c_str(), f)->Unit(benchmark::kMillisecond);
    };
    for (const auto& [name, text] : {std::pair{"ascii", &ascii}, std::pair{"mixed", &mixed}}) {
      const auto t = text;
      reg(std::string("utf8_vs_8bit/countchars/") + name, [=](benchmark::State& s) {
        compare(
            s, level, t(), [](const std::string& x) { return engine::countchars(x); },
            [](const std::string& x) { return engine::countchars(x, Encoding::utf8); });
      });
      reg(std::string("utf8_vs_8bit/countwords/") + name, [=](benchmark::State& s) {
        compare(
            s, level, t(), [](const std::string& x) { return engine::countwords(x); },
            [](const std::string& x) { return engine::countwords(x, Encoding::utf8); });
      });
      for (const bool whole : {false, true})
        reg(std::string("utf8_vs_8bit/countword_the/") + (whole ? "whole/" : "substring/") + name,
            [=](benchmark::State& s) {
              compare(
                  s, level, t(),
                  [whole](const std::string& x) {
                    return engine::countword(x, "the", false, whole);
                  },
                  [whole](const std::string& x) {
                    return engine::countword(x, "the", false, whole, Encoding::utf8);
                  });
            });
    }
    reg("utf8_vs_8bit/dense_aa", [=](benchmark::State& s) {
      compare(
          s, level, dense(),
          [](const std::string& x) { return engine::countword(x, "aa", true, false); },
          [](const std::string& x) {
            return engine::countword(x, "aa", true, false, Encoding::utf8);
          });
    });
    reg("decideencoding/utf8", [=](benchmark::State& s) {
      speed(s, level, mixed(), [](const std::string& x) { return engine::decideencoding(x); });
    });
    reg("decideencoding/windows1252", [=](benchmark::State& s) {
      speed(s, level, windows1252(),
            [](const std::string& x) { return engine::decideencoding(x); });
    });
  }
  return 0;
}();

} // namespace

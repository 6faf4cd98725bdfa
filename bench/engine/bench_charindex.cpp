// Character offsets over a panel's UTF-8 bytes (engine/charindex.h): the first count of a
// text, which walks it once (bytes per second), and what a keystroke costs a screen reader's
// questions afterwards: an edit at a far place, then the count and the caret's offset, as
// the accessibility layer asks them after each key (time per key).
#include "engine/blocktext.h"
#include "engine/charindex.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

constexpr std::size_t kSize = 256u << 20;

// English-like ASCII, or the same with a third of its characters beyond ASCII (Latin, CJK,
// a few emoji), in lines of about 80 bytes.
const std::string& text(bool mixed) {
  static const std::string ascii = [] {
    std::string s;
    s.reserve(kSize + 128);
    while (s.size() < kSize)
      s += "The quick brown fox jumps over the lazy dog, and then it runs far away again.\r\n";
    return s;
  }();
  static const std::string other = [] {
    std::string s;
    s.reserve(kSize + 128);
    while (s.size() < kSize)
      s += "Gr\xC3\xBC\xC3\x9F"
           "e aus K\xC3\xB6ln: \xE6\x9D\xB1\xE4\xBA\xAC \xE2\x80\x94 caf\xC3\xA9 \xF0\x9F\x98\x80 "
           "and some words.\r\n";
    return s;
  }();
  return mixed ? other : ascii;
}

engine::BlockText built(const std::string& bytes) {
  engine::BlockText::Builder builder;
  builder.append(bytes);
  return builder.finish();
}

void BM_CharIndexFirstCount(benchmark::State& state) {
  const bool mixed = state.range(0) != 0;
  const engine::BlockText model = built(text(mixed));
  for (auto _ : state) {
    engine::CharIndex index(engine::Encoding::utf8);
    benchmark::DoNotOptimize(index.unitcount(model));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * model.size()));
  state.SetLabel(mixed ? "a third non-ASCII" : "ASCII");
}
BENCHMARK(BM_CharIndexFirstCount)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CharIndexKeystroke(benchmark::State& state) {
  const bool mixed = state.range(0) != 0;
  engine::BlockText model = built(text(mixed));
  engine::CharIndex index(engine::Encoding::utf8);
  index.unitcount(model);
  std::uint64_t seed = 0x9E3779B97F4A7C15ull;
  for (auto _ : state) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    const std::uint64_t pos = index.charstart(model, seed % model.size());
    model.replace(pos, 0, "\xC3\xA9");
    model.endchange();
    benchmark::DoNotOptimize(index.unitcount(model));
    benchmark::DoNotOptimize(index.unitof(model, pos + 2));
    benchmark::DoNotOptimize(index.byteof(model, index.unitof(model, pos) + 1));
  }
  state.SetLabel(mixed ? "a third non-ASCII" : "ASCII");
}
BENCHMARK(BM_CharIndexKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

// Files read into panel text and written back, over 256 MB: UTF-8 with a third of its
// characters not ASCII, and Windows-1252 with a third and with a twentieth, all with LF line
// ends (each one becomes CR LF on the
// way in and LF again on the way out). Each benchmark times the conversion, whose output is
// copied on into a destination as a panel's model copies it, and a memcpy of the same input
// into a destination, alternately in the same run: vs_memcpy is the conversion's time over
// the memcpy's (1 is memory speed).
#include "engine/encoding.h"
#include "engine/fileformat.h"
#include "engine/memotext.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::FileEncoding;
using engine::FileFormat;
using engine::LineEnd;

constexpr std::size_t kSize = 256u << 20;
// A file's bytes go to the converter in parts of the size the panel's reader uses.
constexpr std::size_t kPart = 1u << 20;

std::uint64_t nextrandom(std::uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

// Words drawn from the list, separated by spaces and now and then a comma or a line end.
std::string prose(const std::vector<std::string>& words, std::string_view lineend) {
  std::string s;
  s.reserve(kSize + 64);
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  while (s.size() < kSize) {
    const std::uint64_t r = nextrandom(state);
    s += words[r % words.size()];
    const unsigned p = (r >> 40) % 12;
    if (p == 0)
      s += ", ";
    else if (p == 1)
      s += lineend;
    else
      s += ' ';
  }
  return s;
}

// About a third of the characters are not ASCII: Greek, Russian and Chinese among English.
const std::vector<std::string> kMixed = {"the",
                                         "and",
                                         "people",
                                         "that",
                                         "\xCE\xBA\xCE\xB1\xCE\xB9",
                                         "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82",
                                         "\xD0\xB8",
                                         "\xD0\xB4\xD0\xBE\xD0\xBC",
                                         "\xE4\xBA\xBA",
                                         "\xE6\x97\xA5\xE6\x9C\xAC",
                                         "is",
                                         "word",
                                         "time",
                                         "of"};
// French and German with the euro sign and typographic quotes: about a third of the
// characters are not ASCII, all of them in Windows-1252.
const std::vector<std::string> kWestern = {"\xC3\xA9t\xC3\xA9",
                                           "d\xC3\xA9j\xC3\xA0",
                                           "\xC3\xBC"
                                           "ber",
                                           "gr\xC3\xB6\xC3\x9F"
                                           "e",
                                           "\xE2\x82\xAC",
                                           "\xE2\x80\x9Cja\xE2\x80\x9D",
                                           "na\xC3\xAF"
                                           "ve",
                                           "caf\xC3\xA9",
                                           "le",
                                           "und",
                                           "the",
                                           "\xC3\xA7\xC3\xA0"};

struct Texts {
  std::string file;  // the bytes on disk
  std::string panel; // the panel's text: UTF-8, CR LF
};

const Texts& utf8() {
  static const Texts t{prose(kMixed, "\n"), prose(kMixed, "\r\n")};
  return t;
}

// The same words with most of them plain English: a Western text as it usually is, about one
// character in twenty not ASCII.
std::vector<std::string> westernplain() {
  std::vector<std::string> words = kWestern;
  for (const char* w :
       {"the", "of",   "and",  "to",   "in",   "is",  "it",  "that",  "was",  "for",
        "on",  "are",  "with", "they", "be",   "at",  "one", "have",  "this", "from",
        "by",  "word", "but",  "what", "some", "can", "out", "other", "were", "all"})
    for (int k = 0; k < 3; ++k)
      words.push_back(w);
  return words;
}

Texts windows1252(const std::vector<std::string>& words) {
  Texts x;
  x.panel = prose(words, "\r\n");
  engine::utf8tocp1252(prose(words, "\n"), x.file);
  return x;
}

const Texts& western() {
  static const Texts t = windows1252(kWestern);
  return t;
}

const Texts& westernplain1252() {
  static const Texts t = windows1252(westernplain());
  return t;
}

// The thread's processor time: on a machine shared with other work, the time the thread was
// waiting for a core would count against whichever of the two it fell into.
double cputime() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class F> double seconds(F f) {
  const double start = cputime();
  f();
  return cputime() - start;
}

// Times convert (input in parts, output copied to the destination) against memcpy of the
// input.
template <class Convert>
void compare(benchmark::State& state, const std::string& input, Convert convert) {
  const std::size_t room = input.size() * 2 + 64;
  const std::unique_ptr<char[]> destination(new char[room]);
  std::memset(destination.get(), 0, room); // the pages exist before the first timing
  double tc = 0, tm = 0;
  std::size_t out = 0;
  for (auto _ : state) {
    tm += seconds([&] {
      std::memcpy(destination.get(), input.data(), input.size());
      benchmark::DoNotOptimize(destination.get());
    });
    tc += seconds([&] {
      out = 0;
      const engine::ByteSink sink = [&](std::string_view s) {
        std::memcpy(destination.get() + out, s.data(), s.size());
        out += s.size();
      };
      convert(std::string_view(input), sink);
      benchmark::DoNotOptimize(destination.get());
    });
  }
  const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(input.size());
  state.counters["convert_GBps"] = bytes / tc / 1e9;
  state.counters["memcpy_GBps"] = bytes / tm / 1e9;
  state.counters["vs_memcpy"] = tc / tm;
  state.counters["out_MB"] = static_cast<double>(out) / 1e6;
}

void decode(std::string_view file, FileEncoding encoding, const engine::ByteSink& sink) {
  engine::FileDecoder decoder(encoding, sink);
  for (std::size_t at = 0; at < file.size(); at += kPart)
    decoder.feed(file.substr(at, kPart));
  decoder.finish();
}

void encode(std::string_view text, const FileFormat& format, const engine::ByteSink& sink) {
  engine::FileEncoder encoder(format, sink);
  for (std::size_t at = 0; at < text.size(); at += kPart)
    encoder.feed(text.substr(at, kPart));
  encoder.finish();
}

const int kRegistered = [] {
  const auto reg = [](const char* name, auto f) {
    benchmark::RegisterBenchmark(name, f)->Unit(benchmark::kMillisecond)->Iterations(3);
  };
  reg("fileformat/decode/utf8_lf", [](benchmark::State& s) {
    compare(s, utf8().file, [](std::string_view in, const engine::ByteSink& sink) {
      decode(in, FileEncoding::utf8, sink);
    });
  });
  // The panel reader's line-end conversion as it is without encodings, for comparison.
  reg("fileformat/decode/crlfparts_lf", [](benchmark::State& s) {
    compare(s, utf8().file, [](std::string_view in, const engine::ByteSink& sink) {
      engine::CrlfParts crlf;
      std::string converted;
      for (std::size_t at = 0; at < in.size(); at += kPart) {
        converted.clear();
        crlf.add(in.substr(at, kPart), converted);
        sink(converted);
      }
      converted.clear();
      crlf.finish(converted);
      sink(converted);
    });
  });
  // Opening as the window does it: the encoding decided over the whole file, then the file
  // decoded; against today's reader above.
  reg("fileformat/open/utf8_lf", [](benchmark::State& s) {
    compare(s, utf8().file, [](std::string_view in, const engine::ByteSink& sink) {
      engine::EncodingDecider decider;
      for (std::size_t at = 0; at < in.size(); at += kPart)
        decider.feed(in.substr(at, kPart));
      decode(in, decider.result(), sink);
    });
  });
  reg("fileformat/encode/utf8_lf", [](benchmark::State& s) {
    compare(s, utf8().panel, [](std::string_view in, const engine::ByteSink& sink) {
      encode(in, {FileEncoding::utf8, LineEnd::lf, false}, sink);
    });
  });
  reg("fileformat/encode/utf8_crlf", [](benchmark::State& s) {
    compare(s, utf8().panel, [](std::string_view in, const engine::ByteSink& sink) {
      encode(in, {FileEncoding::utf8, LineEnd::crlf, false}, sink);
    });
  });
  for (const auto& [name, text] :
       {std::pair{"third", &western}, std::pair{"twentieth", &westernplain1252}}) {
    const auto t = text;
    reg((std::string("fileformat/decode/windows1252_lf/") + name).c_str(),
        [t](benchmark::State& s) {
          compare(s, t().file, [](std::string_view in, const engine::ByteSink& sink) {
            decode(in, FileEncoding::windows1252, sink);
          });
        });
    reg((std::string("fileformat/encode/windows1252_lf/") + name).c_str(),
        [t](benchmark::State& s) {
          compare(s, t().panel, [](std::string_view in, const engine::ByteSink& sink) {
            encode(in, {FileEncoding::windows1252, LineEnd::lf, false}, sink);
          });
        });
  }
  reg("fileformat/detect/utf8", [](benchmark::State& s) {
    compare(s, utf8().file, [](std::string_view in, const engine::ByteSink&) {
      engine::FormatDetector detector;
      for (std::size_t at = 0; at < in.size(); at += kPart)
        detector.feed(in.substr(at, kPart));
      benchmark::DoNotOptimize(detector.result());
    });
  });
  return 0;
}();

} // namespace

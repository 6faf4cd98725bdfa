// Stored conversion pairs: any stored text decodes without a crash; what decodes re-encodes to
// a form that decodes to the same characters without a report; any text is described.
#include "check.h"
#include "engine/pairs.h"

#include <cstdint>
#include <string>

namespace {

class CountingSink : public engine::PairErrorSink {
public:
  void report(std::string_view message) override {
    FUZZ_CHECK(message == engine::kDamagedIniMessage, std::string(message));
    ++reports;
  }
  void requesttermination() override { ++terminations; }
  int reports = 0;
  int terminations = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string stored(reinterpret_cast<const char*>(data), size);
  const std::string before = "kept";
  std::string dest = before;
  CountingSink sink;
  const bool written = engine::decodepair(stored, dest, sink);
  const std::string context = fuzz::quoted(stored) + " gave " + fuzz::quoted(dest);
  FUZZ_CHECK(sink.reports == sink.terminations, context);
  FUZZ_CHECK(sink.reports <= 2, context);
  FUZZ_CHECK(written || dest == before, context);
  FUZZ_CHECK(!written || dest.size() <= 2, context);
  FUZZ_CHECK(written || sink.reports >= 1, context);
  FUZZ_CHECK(stored.size() <= 7 || sink.reports >= 1, context);
  FUZZ_CHECK(!stored.empty() || (written && dest.empty() && sink.reports == 0), context);

  if (written) {
    const std::string canonical = engine::encodepair(dest);
    FUZZ_CHECK(canonical.size() <= 7, context + " encoded " + fuzz::quoted(canonical));
    std::string again;
    CountingSink quiet;
    FUZZ_CHECK(engine::decodepair(canonical, again, quiet) && again == dest && quiet.reports == 0,
               context + " encoded " + fuzz::quoted(canonical));
  }

  // Any text is described: framed by double quotes, one description per character.
  const std::string described = engine::describechars(stored);
  FUZZ_CHECK(described.size() >= 2 && described.front() == '"' && described.back() == '"',
             fuzz::quoted(described));
  // encodepair takes the first two characters, and decoding gives them back.
  std::string firsttwo;
  CountingSink quiet;
  FUZZ_CHECK(engine::decodepair(engine::encodepair(stored), firsttwo, quiet) &&
                 firsttwo == stored.substr(0, 2) && quiet.reports == 0,
             fuzz::quoted(stored));
  return 0;
}

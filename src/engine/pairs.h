#pragma once
// Conversion pairs: a sequence of 0-2 characters stored as decimal codes joined by "&".
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::string_view kDamagedIniMessage =
    "The ini-file been messed up! Please delete it from program folder.";

// How decodepair tells its caller about a damaged stored value. The program shows an error
// box (report) and, once it is closed, queues its quit request (requesttermination).
class PairErrorSink {
public:
  virtual ~PairErrorSink() = default;
  virtual void report(std::string_view message) = 0;
  virtual void requesttermination() = 0;
};

// Decodes stored into dest. Empty stored empties dest. A stored text over 7 characters is
// reported (and decoding goes on); a part that does not convert is reported and leaves dest
// as it was. Returns true when dest was written.
bool decodepair(std::string_view stored, std::string& dest, PairErrorSink& errors);

// The stored form of the first two characters of chars.
std::string encodepair(std::string_view chars);

// A readable description: "comma" and "space" framed by double quotes, joined by " and ".
std::string describechars(std::string_view chars);

} // namespace engine

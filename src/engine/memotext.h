#pragma once
// What a panel takes from a text file: the rules that turn a file's bytes into panel text,
// and how much text a panel holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The least text a panel holds, whatever the machine: what panels always took, when Qt's
// editor showed them at 9 bytes of memory per byte of text.
inline constexpr std::size_t kMemoCapacity = std::size_t{64} << 20;

// The part of a file's bytes that a panel takes: everything before the first NUL byte.
std::string_view filetext(std::string_view bytes);

// The length of text once every line end is CR LF: a CR LF pair stays, any other CR or LF
// becomes CR LF.
std::size_t crlflength(std::string_view text);

// Line ends made CR LF in a text that arrives in parts (a file read a buffer at a time): a CR
// that ends one part may be the first half of a CR LF pair whose LF begins the next.
class CrlfParts {
public:
  // Appends part, with its line ends made CR LF, to out.
  void add(std::string_view part, std::string& out);
  // The text has ended: a CR held back is a line end of its own.
  void finish(std::string& out);

private:
  bool cr_ = false;
};

// The capacity of a panel on a machine with that much physical memory: an eighth of it, and
// never less than kMemoCapacity. A panel's text costs up to 1.5 bytes per byte in its model
// and as much again while a whole-text undo step holds the old text, so three full panels and
// their history stay within the memory, with room left for the rest of the system in the
// usual case where not all three are full.
std::size_t capacityformemory(std::uint64_t physical);

// The capacity in force: capacityformemory() of this machine's physical memory, unless a test
// set a smaller one so that it can fill a panel quickly (0 sets the machine's again).
std::size_t memocapacity();
void setmemocapacity(std::size_t bytes);

// Reserves room for n bytes in s. Room for a large text is marked for huge pages before it is
// first written: fresh memory costs a page fault per page on first touch, and on virtual
// machines those faults are most of the time a gigabyte takes to fill.
void reservetext(std::string& s, std::size_t n);

// Whether the text, with its line ends made CR LF, fits a panel.
inline bool fitsmemo(std::string_view text) {
  const std::size_t capacity = memocapacity();
  return text.size() <= capacity && crlflength(text) <= capacity;
}

} // namespace engine

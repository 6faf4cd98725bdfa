#include "engine/memotext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace engine {

namespace {

std::size_t machinecapacity() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pagesize = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pagesize <= 0) return kMemoCapacity;
  return capacityformemory(static_cast<std::uint64_t>(pages) *
                           static_cast<std::uint64_t>(pagesize));
}

std::size_t& capacityinforce() {
  static std::size_t capacity = machinecapacity();
  return capacity;
}

} // namespace

std::size_t capacityformemory(std::uint64_t physical) {
  const std::uint64_t eighth = physical / 8;
  if (eighth <= kMemoCapacity) return kMemoCapacity;
  return static_cast<std::size_t>(std::min<std::uint64_t>(eighth, SIZE_MAX));
}

void reservetext(std::string& s, std::size_t n) {
  s.reserve(n);
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (s.capacity() < 4 * kHuge) return;
  // Only whole huge pages inside the buffer: the advice must not reach memory of others.
  const auto begin = reinterpret_cast<std::uintptr_t>(s.data());
  const std::uintptr_t from = (begin + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t to = (begin + s.capacity()) & ~(kHuge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

std::size_t memocapacity() {
  return capacityinforce();
}

void setmemocapacity(std::size_t bytes) {
  capacityinforce() = bytes == 0 ? machinecapacity() : bytes;
}

std::string_view filetext(std::string_view bytes) {
  const void* nul = std::memchr(bytes.data(), '\0', bytes.size());
  if (!nul) return bytes;
  return bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()));
}

std::size_t crlflength(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  if (n == 0) return 0;
  // Every CR and LF is a line end of two bytes, except the LF of a CR LF pair, which the CR
  // already counted. Without branches the loop runs at memory speed.
  std::size_t breaks = 0;
  std::size_t pairs = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    breaks += static_cast<std::size_t>((s[i] == '\r') | (s[i] == '\n'));
    pairs += static_cast<std::size_t>((s[i] == '\r') & (s[i + 1] == '\n'));
  }
  breaks += static_cast<std::size_t>((s[n - 1] == '\r') | (s[n - 1] == '\n'));
  // A pair is one line end already two bytes long: its CR and its LF were both counted.
  return n + breaks - 2 * pairs;
}

namespace {

// The offset of the first CR or LF in [from, n), or n: eight bytes at a time, as most bytes of a
// text are neither.
std::size_t nextbreak(const char* s, std::size_t from, std::size_t n) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  std::size_t i = from;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s + i, 8);
    const std::uint64_t cr = w ^ (ones * '\r');
    const std::uint64_t lf = w ^ (ones * '\n');
    if (((cr - ones) & ~cr & highs) | ((lf - ones) & ~lf & highs)) break;
  }
  for (; i < n; ++i)
    if (s[i] == '\r' || s[i] == '\n') return i;
  return n;
}

} // namespace

void CrlfParts::add(std::string_view part, std::string& out) {
  const char* s = part.data();
  const std::size_t n = part.size();
  std::size_t i = 0;
  if (cr_ && n > 0) {
    out += "\r\n";
    cr_ = false;
    if (s[0] == '\n') i = 1;
  }
  while (i < n) {
    const std::size_t stop = nextbreak(s, i, n);
    out.append(s + i, stop - i);
    if (stop == n) break;
    if (s[stop] == '\r') {
      if (stop + 1 == n) {
        cr_ = true;
        break;
      }
      out += "\r\n";
      i = stop + (s[stop + 1] == '\n' ? 2 : 1);
    } else {
      out += "\r\n";
      i = stop + 1;
    }
  }
}

void CrlfParts::finish(std::string& out) {
  if (cr_) out += "\r\n";
  cr_ = false;
}

} // namespace engine

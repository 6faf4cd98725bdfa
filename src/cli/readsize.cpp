/*
 * Picks the read size in two steps. A valid LEXITALLY_CLI_CHUNK_SIZE is honoured on every call.
 * Otherwise the L2 size, from sysfs or else sysconf, is measured once per process and turned into
 * a page-aligned, clamped size by readsizefor.
 */
#include "cli/readsize.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace cli {

namespace {

constexpr std::size_t kUnknown = 128 * 1024;
constexpr std::size_t kLeast = 16 * 1024;
constexpr std::size_t kMost = 1024 * 1024;

// "1024K", "2M" or plain bytes, as the kernel writes a cache size.
std::size_t parsesize(std::string_view text) {
  // Returns 0 when the text has no leading digits, which l2size takes as no answer. "1024K" gives
  // 1048576 and "2M" gives 2097152.
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc()) return 0;
  const std::string_view unit = text.substr(static_cast<std::size_t>(end - text.data()));
  if (unit.starts_with("K")) return value * 1024;
  if (unit.starts_with("M")) return value * 1024 * 1024;
  return value;
}

std::size_t l2size() {
  // Uses the first word of cpu0's second cache index as the L2 size. A missing file leaves text
  // unread.
  std::ifstream file("/sys/devices/system/cpu/cpu0/cache/index2/size");
  std::string text;
  if (file >> text) {
    if (const std::size_t size = parsesize(text); size != 0) return size;
  }
#ifdef _SC_LEVEL2_CACHE_SIZE
  const long size = ::sysconf(_SC_LEVEL2_CACHE_SIZE);
  if (size > 0) return static_cast<std::size_t>(size);
#endif
  return 0;
}

} // namespace

// Quarter of L2, rounded down to 4096 bytes. 1 MiB gives 256 KiB; 32 KiB gives 8 KiB, raised to 16
// KiB; 8 MiB gives 2 MiB, lowered to 1 MiB.
std::size_t readsizefor(std::size_t l2) {
  if (l2 == 0) return kUnknown;
  return std::clamp(l2 / 4 / 4096 * 4096, kLeast, kMost);
}

std::size_t readsize() {
  // Only all digits, nonzero and at most 1 GiB is used. Anything else falls back silently to the
  // cache-based size.
  if (const char* text = std::getenv("LEXITALLY_CLI_CHUNK_SIZE")) {
    const std::string_view view(text);
    std::size_t size = 0;
    const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), size);
    if (ec == std::errc() && end == view.data() + view.size() && size != 0 &&
        size <= (std::size_t{1} << 30))
      return size;
  }
  // The static is computed on the first call that reaches it, and later calls reuse it without
  // reading sysfs again.
  static const std::size_t fromcache = readsizefor(l2size());
  return fromcache;
}

} // namespace cli

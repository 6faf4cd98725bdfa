#include "engine/charindex.h"

#include "engine/blocktext.h"
#include "engine/detail/utf8.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace engine {

namespace {

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

// A character's units: a four-byte sequence is a character beyond the 16-bit range.
std::uint64_t unitsof(std::size_t len) {
  return len == 4 ? 2 : 1;
}

// Well-formed text goes a stretch of up to kChunk bytes at a time: when the engine's validation
// finds no odd byte in it, each byte that is not a continuation starts a character, and each
// byte from 0xF0 on a pair of units. A stretch with an odd byte goes a character at a time.
constexpr std::size_t kChunk = 4096;

// A stretch [j, e) of d that ends before a byte that is not a continuation, so that its last
// character is whole: e is `limit` (d[limit] readable) or a little before it; j when there is
// none near.
std::size_t stretchend(const unsigned char* d, std::size_t j, std::size_t limit) {
  for (std::size_t e = limit; e > j && e + 4 > limit; --e)
    if (!detail::iscontinuation(d[e])) return e;
  return j;
}

std::uint64_t wellformedunits(const unsigned char* p, std::size_t n) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  constexpr std::uint64_t kEven = 0x00FF00FF00FF00FFULL;
  std::uint64_t units = n;
  std::size_t i = 0;
  while (i + 8 <= n) {
    // Counted per byte lane, the 10xxxxxx bytes (continuations: no character of their own)
    // and the 1111xxxx ones (a pair of units); at most 127 words before the lanes are summed.
    std::uint64_t fours = 0, conts = 0;
    for (int k = 0; k < 127 && i + 8 <= n; ++k, i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      conts += (w & ~(w << 1) & kHigh) >> 7;
      fours += (w & (w << 1) & (w << 2) & (w << 3) & kHigh) >> 7;
    }
    auto lanes = [&](std::uint64_t v) {
      v = (v & kEven) + ((v >> 8) & kEven);
      return (v * 0x0001000100010001ULL) >> 48;
    };
    units += lanes(fours);
    units -= lanes(conts);
  }
  for (; i < n; ++i) {
    units -= detail::iscontinuation(p[i]);
    units += p[i] >= 0xF0;
  }
  return units;
}

// Up to 4 bytes from byte j of parts[i] on, across the following parts; how many there were.
std::size_t gather(const std::vector<std::string_view>& parts, std::size_t i, std::size_t j,
                   unsigned char* out) {
  std::size_t n = 0;
  for (; i < parts.size() && n < 4; ++i, j = 0)
    for (; j < parts[i].size() && n < 4; ++j)
      out[n++] = static_cast<unsigned char>(parts[i][j]);
  return n;
}

} // namespace

void appendunits(Encoding encoding, std::string_view bytes, std::u16string& out) {
  std::string converted;
  if (encoding == Encoding::windows1252) {
    converted = cp1252toutf8(bytes);
    bytes = converted;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  out.reserve(out.size() + n);
  for (std::size_t i = 0; i < n;) {
    const std::size_t len = detail::charlen(p + i, n - i);
    if (len == 1 && p[i] >= 0x80) { // an odd byte
      const std::string c = cp1252toutf8(bytes.substr(i, 1));
      appendunits(Encoding::utf8, c, out);
    } else if (len == 1) {
      out.push_back(p[i]);
    } else {
      char32_t u = p[i] & (0x7F >> len);
      for (std::size_t k = 1; k < len; ++k)
        u = (u << 6) | (p[i + k] & 0x3F);
      if (u >= 0x10000) {
        out.push_back(static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF)));
      } else {
        out.push_back(static_cast<char16_t>(u));
      }
    }
    i += len;
  }
}

CharIndex::CharIndex(Encoding encoding, std::uint64_t stride)
    : encoding_(encoding), stride_(std::max<std::uint64_t>(stride, 8)) {
  reset();
}

void CharIndex::setencoding(Encoding encoding) {
  if (encoding == encoding_) return;
  encoding_ = encoding;
  clear();
}

void CharIndex::clear() {
  reset();
  text_ = nullptr;
}

void CharIndex::reset() {
  points_.assign(1, Point{});
}

// Moves from `from` (a character start) one character at a time while the next character ends
// at or before bytelimit and keeps the units at or below unitlimit.
CharIndex::Point CharIndex::walk(const BlockText& text, Point from, std::uint64_t bytelimit,
                                 std::uint64_t unitlimit) {
  const std::uint64_t size = text.size();
  bytelimit = std::min(bytelimit, size);
  if (from.byte >= bytelimit || from.units >= unitlimit) return from;
  // The last character may reach up to 3 bytes past the limit: they decide whether it is a
  // sequence or an odd byte.
  const std::uint64_t end = std::min(size, bytelimit + 3);
  const std::vector<std::string_view> parts = text.blocks(from.byte, end - from.byte);
  Point p = from;
  std::size_t carry = 0; // bytes of the next part that the last character took
  bool stop = false;
  for (std::size_t i = 0; i < parts.size() && !stop; ++i) {
    const auto* d = reinterpret_cast<const unsigned char*>(parts[i].data());
    const std::size_t n = parts[i].size();
    std::size_t j = carry;
    std::size_t scalarto = 0; // where the last stretch with an odd byte ends
    while (j < n) {
      if (p.byte >= bytelimit || p.units >= unitlimit) {
        stop = true;
        break;
      }
      if (j >= scalarto) {
        const std::size_t room =
            std::min<std::uint64_t>({kChunk, bytelimit - p.byte, unitlimit - p.units, n - 1 - j});
        const std::size_t e = stretchend(d, j, j + room);
        if (e - j >= 64) {
          const detail::Utf8Tally tally = detail::kernels().tally8(d + j, e - j);
          if (tally.odd == 0) {
            p.byte += e - j;
            p.units += tally.sequences == 0 ? e - j : wellformedunits(d + j, e - j);
            j = e;
            continue;
          }
          scalarto = e;
        }
      }
      // Runs of ASCII, eight bytes at a time.
      if (n - j >= 8 && bytelimit - p.byte >= 8 && unitlimit - p.units >= 8) {
        std::uint64_t word;
        std::memcpy(&word, d + j, 8);
        if ((word & 0x8080808080808080ULL) == 0) {
          j += 8;
          p.byte += 8;
          p.units += 8;
          continue;
        }
      }
      std::size_t len;
      if (n - j >= 4) {
        len = detail::seqlen(d + j, 4);
      } else {
        unsigned char seam[4];
        len = detail::charlen(seam, gather(parts, i, j, seam));
      }
      const std::uint64_t w = unitsof(len);
      if (bytelimit - p.byte < len || unitlimit - p.units < w) {
        stop = true;
        break;
      }
      p.byte += len;
      p.units += w;
      j += len;
    }
    carry = stop ? 0 : j - n;
  }
  decoded_ += p.byte - from.byte;
  return p;
}

// The first character start at or after from.byte + stride_ (or the text's end).
CharIndex::Point CharIndex::nextpoint(const BlockText& text, Point from) {
  const std::uint64_t target = std::min(from.byte + stride_, text.size());
  Point p = walk(text, from, target, kNoLimit);
  if (p.byte < target) { // a character across the target
    std::string bytes;
    text.copy(p.byte, std::min<std::uint64_t>(4, text.size() - p.byte), bytes);
    const std::size_t len =
        detail::charlen(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    p.byte += len;
    p.units += unitsof(len);
  }
  return p;
}

void CharIndex::step(const BlockText& text) {
  points_.push_back(nextpoint(text, points_.back()));
}

std::size_t CharIndex::before(std::uint64_t byte) const {
  const auto after = std::upper_bound(points_.begin(), points_.end(), byte,
                                      [](std::uint64_t b, const Point& p) { return b < p.byte; });
  return static_cast<std::size_t>(after - points_.begin()) - 1;
}

std::uint64_t CharIndex::unitcount(const BlockText& text) {
  if (encoding_ == Encoding::windows1252) return text.size();
  follow(text);
  while (points_.back().byte < text.size())
    step(text);
  return points_.back().units;
}

std::uint64_t CharIndex::unitof(const BlockText& text, std::uint64_t byte) {
  byte = std::min(byte, text.size());
  if (encoding_ == Encoding::windows1252) return byte;
  follow(text);
  while (points_.back().byte < text.size() && points_.back().byte + stride_ <= byte)
    step(text);
  return walk(text, points_[before(byte)], byte, kNoLimit).units;
}

std::uint64_t CharIndex::byteof(const BlockText& text, std::uint64_t unit) {
  if (encoding_ == Encoding::windows1252) return std::min(unit, text.size());
  follow(text);
  while (points_.back().byte < text.size() && points_.back().units <= unit)
    step(text);
  const auto after = std::upper_bound(points_.begin(), points_.end(), unit,
                                      [](std::uint64_t u, const Point& p) { return u < p.units; });
  const std::size_t k = static_cast<std::size_t>(after - points_.begin()) - 1;
  const std::uint64_t limit = after == points_.end() ? text.size() : after->byte;
  return walk(text, points_[k], limit, unit).byte;
}

std::uint64_t CharIndex::charstart(const BlockText& text, std::uint64_t byte) const {
  const std::uint64_t size = text.size();
  if (byte >= size) return size;
  if (encoding_ == Encoding::windows1252) return byte;
  // A character is at most 4 bytes, and whether one starts at j depends on the bytes j - 3 to
  // j + 2: the bytes byte - 6 to byte + 2 decide.
  const std::uint64_t from = byte >= 6 ? byte - 6 : 0;
  std::string bytes;
  text.copy(from, std::min(size, byte + 3) - from, bytes);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t j = static_cast<std::size_t>(byte - from);
  for (int k = 0; k < 3 && !detail::isboundary(p, bytes.size(), j); ++k)
    --j;
  return from + j;
}

void CharIndex::follow(const BlockText& text) {
  if (encoding_ == Encoding::windows1252) return;
  const std::uint64_t serial = text.serial();
  const TextEdit& e = text.lastedit();
  const bool recorded = e.serial == serial;
  if (&text != text_) {
    reset();
  } else if (serial == serial_) {
    // Nothing changed, unless the change was open: then it may have gone on, even to a record
    // of the same figures. Its record spans its first part, so in the text seen it is the span
    // of the record less what the first part changed.
    if (open_) {
      if (recorded && applied_.serial == serial)
        edited(text, e.pos, e.removed.size() - applied_.removed + applied_.added, e.added);
      else
        reset();
    }
  } else if (serial == serial_ + 1 && recorded && !open_) {
    edited(text, e.pos, e.removed.size(), e.added);
  } else {
    reset();
  }
  text_ = &text;
  serial_ = serial;
  size_ = text.size();
  open_ = text.changing();
  applied_ = {e.serial, e.pos, e.removed.size(), e.added};
}

// [pos, pos + removed) of the text seen became `added` bytes of `text`.
void CharIndex::edited(const BlockText& text, std::uint64_t pos, std::uint64_t removed,
                       std::uint64_t added) {
  if (pos > size_ || removed > size_ - pos || size_ - removed + added != text.size()) {
    reset(); // not a record of this text
    return;
  }
  // Whether a character starts at c, and the units before it, depend on the bytes up to c + 2
  // and from c - 3 on: the points up to 3 bytes before the edit stay as they are, and those
  // from 3 bytes after its end on move with it; the ones between go.
  auto& pts = points_;
  const auto keep = std::partition_point(pts.begin() + 1, pts.end(),
                                         [&](const Point& p) { return p.byte + 3 <= pos; });
  const auto move = std::partition_point(
      keep, pts.end(), [&](const Point& p) { return p.byte < pos + removed + 3; });
  const std::size_t i = static_cast<std::size_t>(keep - pts.begin());
  const std::size_t j = static_cast<std::size_t>(move - pts.begin());
  if (j == pts.size()) { // nothing to move: the rest comes back lazily
    pts.erase(keep, pts.end());
    return;
  }
  // The first point that moves is a character start in the new text too: decoding from the
  // last point kept reaches it exactly, and gives what the edit changed in units (with new
  // points on the way, so that no stretch grows past the stride).
  const std::uint64_t target = pts[j].byte - removed + added;
  std::vector<Point> fresh;
  Point p = pts[i - 1];
  while (target - p.byte > stride_) {
    const Point q = nextpoint(text, p);
    if (q.byte >= target) break;
    fresh.push_back(q);
    p = q;
  }
  const Point q = walk(text, p, target, kNoLimit);
  if (q.byte != target) { // not a record of this text after all
    reset();
    return;
  }
  // Unsigned arithmetic: the differences may be negative, the sums are not.
  const std::uint64_t dunits = q.units - pts[j].units;
  const std::uint64_t dbytes = added - removed;
  for (std::size_t k = j; k < pts.size(); ++k) {
    pts[k].byte += dbytes;
    pts[k].units += dunits;
  }
  pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i),
            pts.begin() + static_cast<std::ptrdiff_t>(j));
  pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(i), fresh.begin(), fresh.end());
}

} // namespace engine

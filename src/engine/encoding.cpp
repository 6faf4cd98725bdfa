/*
 * Converts between a file's bytes and the engine's UTF-8 text. It picks the encoding from a byte
 * order mark, or else from a tally of well-formed sequences against odd bytes, and converts UTF-16
 * and Windows-1252 in both directions. The streaming classes hold a few trailing bytes in pending_
 * between feed() calls, so that output taken in pieces matches the whole-text conversion, and
 * finish() must follow the last piece. Unpaired surrogates and the last byte of an odd-length
 * UTF-16 file travel through UTF-8 as odd bytes, and appendutf16 recognises them to restore the
 * original bytes.
 */
#include "engine/encoding.h"

#include "engine/detail/kernels.h"
#include "engine/detail/utf8.h"

#include <array>

namespace engine {

namespace {

// The code points of the Windows-1252 bytes 128 to 159; the five the code page leaves
// undefined keep their own value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes one 16-bit unit as two bytes, with bigendian choosing the order: 0x20AC becomes AC 20
// little-endian and 20 AC big-endian.
void appendunit(std::string& out, char16_t unit, bool bigendian) {
  const auto hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
  out.push_back(bigendian ? hi : lo);
  out.push_back(bigendian ? lo : hi);
}

// substr clamps, so a text shorter than the prefix gives a shorter string and compares unequal.
bool startswith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

} // namespace

// Only 0x80 to 0x9F go through kHigh (0x80 gives U+20AC); every other byte is the code point of
// the same value, so 0xE9 gives U+00E9.
char32_t cp1252char(unsigned char c) {
  return (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : c;
}

void EncodingDecider::tally(std::string_view text) {
  const detail::Utf8Tally t = detail::kernels().tally8(detail::bytes(text), text.size());
  sequences_ += t.sequences;
  odd_ += t.odd;
}

void EncodingDecider::feed(std::string_view chunk) {
  // Collects the first 3 bytes across pieces, so a mark split between feed() calls is still found.
  if (head_.size() < 3) head_.append(chunk.substr(0, 3 - head_.size()));
  detail::feedsettled(chunk, pending_, seam_, [this](std::string_view text) { tally(text); });
}

FileEncoding EncodingDecider::result() const {
  if (startswith(head_, kUtf8Bom)) return FileEncoding::utf8bom;
  if (startswith(head_, "\xFF\xFE")) return FileEncoding::utf16le;
  if (startswith(head_, "\xFE\xFF")) return FileEncoding::utf16be;
  // Bytes still pending never met their next piece, so they are tallied as they stand, as the
  // whole-text tally would count them.
  const detail::Utf8Tally last = detail::kernels().tally8(detail::bytes(pending_), pending_.size());
  const std::uint64_t sequences = sequences_ + last.sequences, odd = odd_ + last.odd;
  // Pure ASCII and empty text have no odd bytes and so come out as UTF-8; a tie such as 2
  // sequences against 2 odd bytes gives Windows-1252.
  return odd == 0 || sequences > odd ? FileEncoding::utf8 : FileEncoding::windows1252;
}

FileEncoding decideencoding(std::string_view bytes) {
  EncodingDecider decider;
  decider.feed(bytes);
  return decider.result();
}

std::size_t bomlength(FileEncoding encoding) {
  switch (encoding) {
  case FileEncoding::utf8bom:
    return 3;
  case FileEncoding::utf16le:
  case FileEncoding::utf16be:
    return 2;
  default:
    return 0;
  }
}

std::string textof(std::string_view bytes, FileEncoding encoding) {
  // A text shorter than its mark leaves an empty body instead of a substr past the end.
  const std::string_view body = bytes.substr(std::min(bytes.size(), bomlength(encoding)));
  if (encoding == FileEncoding::utf16le || encoding == FileEncoding::utf16be)
    return utf16toutf8(body, encoding == FileEncoding::utf16be);
  return std::string(body);
}

bool oddutf16tail(std::string_view bytes, FileEncoding encoding) {
  // For example, FF FE 41 00 42 leaves 3 bytes after the mark, so the result is true.
  return (encoding == FileEncoding::utf16le || encoding == FileEncoding::utf16be) &&
         bytes.size() >= bomlength(encoding) && (bytes.size() - bomlength(encoding)) % 2 == 1;
}

std::string fromtext(std::string_view text, FileEncoding encoding, bool oddtail) {
  switch (encoding) {
  case FileEncoding::utf8bom:
    return std::string(kUtf8Bom) + std::string(text);
  case FileEncoding::utf16le:
    return "\xFF\xFE" + utf8toutf16(text, false, oddtail);
  case FileEncoding::utf16be:
    return "\xFE\xFF" + utf8toutf16(text, true, oddtail);
  default:
    return std::string(text);
  }
}

std::string utf16toutf8(std::string_view bytes, bool bigendian) {
  std::string out;
  // Each 2-byte unit becomes at most 3 UTF-8 bytes.
  out.reserve(bytes.size() + bytes.size() / 2);
  const auto unit = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]),
               b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(bigendian ? (a << 8 | b) : (b << 8 | a));
  };
  std::size_t i = 0;
  for (; i + 2 <= bytes.size(); i += 2) {
    const char16_t u = unit(i);
    // A high surrogate pairs only with a whole following unit in the low range; otherwise it falls
    // through and is written alone.
    if (u >= 0xD800 && u < 0xDC00 && i + 4 <= bytes.size()) {
      const char16_t v = unit(i + 2);
      if (v >= 0xDC00 && v < 0xE000) {
        // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        utf8::append(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (v - 0xDC00));
        i += 2;
        continue;
      }
    }
    utf8::append(out, u); // an unpaired surrogate comes out as three odd bytes
  }
  // A byte left over at an odd length is copied as it is.
  if (i < bytes.size()) out.push_back(bytes[i]);
  return out;
}

// atend: text ends the file, so that a last single odd byte is the odd-length file's last byte;
// oddtail: the file had an odd length, so its last single byte is that byte even when it is
// ASCII (which would otherwise be a unit of its own).
static void appendutf16(std::string_view text, bool bigendian, bool atend, bool oddtail,
                        std::string& out) {
  const auto* p = detail::bytes(text);
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t len = detail::charlen(p + i, n - i);
    // The three-byte form of a surrogate, as utf16toutf8 writes an unpaired one.
    if (len == 1 && p[i] == 0xED && i + 3 <= n && p[i + 1] >= 0xA0 && p[i + 1] <= 0xBF &&
        detail::iscontinuation(p[i + 2])) {
      // ED A0..BF followed by a continuation byte is a surrogate's form, which is not well-formed,
      // so charlen gave 1; decoding it gives back the unit D800 to DFFF.
      appendunit(out, static_cast<char16_t>(utf8::decode(p + i, 3)), bigendian);
      i += 3;
      continue;
    }
    // Only at the text's end: a byte from 0x80, or any byte when oddtail is set, is the odd-length
    // file's raw last byte and is not made into a unit.
    if (atend && len == 1 && (p[i] >= 0x80 || oddtail) && i + 1 == n) {
      out.push_back(static_cast<char>(p[i])); // the last single byte of an odd-length file
      break;
    }
    // An odd byte goes out as its Windows-1252 character, so a lone 0x80 becomes the unit 0x20AC.
    const char32_t u = len == 1 ? cp1252char(p[i]) : utf8::decode(p + i, len);
    if (u >= 0x10000) {
      // U+1F600 gives 0xF600 >> 10 = 0x3D, so D83D, and 0xF600 & 0x3FF = 0x200, so DE00.
      appendunit(out, static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10)), bigendian);
      appendunit(out, static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF)), bigendian);
    } else {
      appendunit(out, static_cast<char16_t>(u), bigendian);
    }
    i += len;
  }
}

std::string utf8toutf16(std::string_view text, bool bigendian, bool oddtail) {
  std::string out;
  out.reserve(text.size() * 2);
  appendutf16(text, bigendian, true, oddtail, out);
  return out;
}

void Utf16Decoder::feed(std::string_view bytes, std::string& out) {
  pending_.append(bytes);
  // Only whole units convert; an odd trailing byte waits in pending_.
  std::size_t k = pending_.size() & ~std::size_t{1};
  // A high surrogate waits for the unit after it.
  if (k >= 2) {
    const auto a = static_cast<unsigned char>(pending_[k - 2]),
               b = static_cast<unsigned char>(pending_[k - 1]);
    const unsigned hi = bigendian_ ? a : b;
    // A final unit whose high byte is D8 to DB is a high surrogate; it waits so that its pair in
    // the next piece joins it instead of both being written unpaired.
    if (hi >= 0xD8 && hi < 0xDC) k -= 2;
  }
  out += utf16toutf8(std::string_view(pending_).substr(0, k), bigendian_);
  pending_.erase(0, k);
}

void Utf16Decoder::finish(std::string& out) {
  // Recorded before conversion, since utf16toutf8 passes that last byte through as it is.
  oddtail_ = pending_.size() % 2 == 1;
  out += utf16toutf8(pending_, bigendian_);
  pending_.clear();
}

void Utf16Encoder::feed(std::string_view text, std::string& out) {
  pending_.append(text);
  // A character, or the three-byte form of a surrogate, may go on in the next piece: the
  // bytes from a lead byte among the last four wait. So does the last byte, which may be the
  // file's odd last byte.
  std::size_t k = pending_.size();
  // Scans back up to 4 bytes: a lead byte (0xC0 or above, ED included) holds everything from it
  // onward, and a byte below 0xC0 that is not a continuation ends the scan with nothing held.
  for (std::size_t back = 1; back <= 4 && back <= pending_.size(); ++back) {
    const auto c = static_cast<unsigned char>(pending_[pending_.size() - back]);
    if (c >= 0xC0) {
      k = pending_.size() - back;
      break;
    }
    if (!detail::iscontinuation(c)) break;
  }
  // With no lead byte held, the last byte still waits, because finish() may have to give it back
  // alone with oddtail; for "ab", 'b' waits.
  if (k == pending_.size() && k > 0) --k;
  // atend is false, so no byte is taken as the file's odd tail in mid-stream.
  appendutf16(std::string_view(pending_).substr(0, k), bigendian_, false, false, out);
  pending_.erase(0, k);
}

void Utf16Encoder::finish(std::string& out, bool oddtail) {
  appendutf16(pending_, bigendian_, true, oddtail, out);
  pending_.clear();
}

std::string cp1252toutf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (const char c : text)
    utf8::append(out, cp1252char(static_cast<unsigned char>(c)));
  return out;
}

bool utf8tocp1252(std::string_view text, std::string& out) {
  out.clear();
  const auto* p = detail::bytes(text);
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const std::size_t len = detail::charlen(p + i, n - i);
    const char32_t u = utf8::decode(p + i, len);
    // ASCII and odd bytes go back as the same byte.
    if (len == 1) {
      out.push_back(static_cast<char>(p[i]));
    } else if (u >= 0xA0 && u < 0x100) {
      out.push_back(static_cast<char>(u));
    } else {
      int found = -1;
      // Includes the five undefined bytes that map to themselves, such as U+0081 to 0x81; U+0080
      // appears nowhere in kHigh and gives false.
      for (int k = 0; k < 32; ++k)
        if (kHigh[static_cast<std::size_t>(k)] == u) found = k;
      if (found < 0) return false;
      out.push_back(static_cast<char>(0x80 + found));
    }
    i += len;
  }
  return true;
}

const char* encodingname(FileEncoding encoding) {
  switch (encoding) {
  case FileEncoding::utf8:
    return "utf-8";
  case FileEncoding::utf8bom:
    return "utf-8 with byte order mark";
  case FileEncoding::utf16le:
    return "utf-16le";
  case FileEncoding::utf16be:
    return "utf-16be";
  default:
    // Every value not listed, that is windows1252, ends here.
    return "windows-1252";
  }
}

} // namespace engine

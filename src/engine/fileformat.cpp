#include "engine/fileformat.h"

#include "engine/detail/block16.h"
#include "engine/detail/kernels.h"
#include "engine/detail/utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace engine {

namespace {

using detail::bitcount;
using detail::Block16;
using detail::bytes;

// Input is converted a slice at a time into a buffer that a slice can never overflow: at most
// three bytes of output for a byte of input (a Windows-1252 byte that becomes a three-byte
// character; an LF that becomes CR LF is two), and room for the 16-byte stores that reach past
// the last byte. The buffer stays in the cache while the sink copies it out.
constexpr std::size_t kSlice = 16 * 1024;
constexpr std::size_t kBuffer = 3 * kSlice + 128;

// The UTF-8 form of each Windows-1252 byte, as four bytes to store at once: the character's
// bytes, then its length in the last one (0 for CR and LF).
using Utf8Form = std::array<char, 4>;
const std::array<Utf8Form, 256>& utf8forms() {
  static const std::array<Utf8Form, 256> forms = [] {
    std::array<Utf8Form, 256> t{};
    for (int b = 0; b < 256; ++b) {
      const std::string u = cp1252toutf8(std::string(1, static_cast<char>(b)));
      auto& f = t[static_cast<std::size_t>(b)];
      std::copy(u.begin(), u.end(), f.begin());
      f[3] = static_cast<char>(u.size());
    }
    t['\r'][3] = 0; // line ends are converted apart
    t['\n'][3] = 0;
    return t;
  }();
  return forms;
}

// The Windows-1252 byte of each character below U+2200 (the highest the code page holds is
// U+2122), 0 for none; U+0000 is ASCII and never looked up.
constexpr char32_t kTableEnd = 0x2200;
const std::array<unsigned char, kTableEnd>& cp1252bytes() {
  static const std::array<unsigned char, kTableEnd> table = [] {
    std::array<unsigned char, kTableEnd> t{};
    for (int b = 1; b < 256; ++b)
      t[cp1252char(static_cast<unsigned char>(b))] = static_cast<unsigned char>(b);
    return t;
  }();
  return table;
}

#if LEXITALLY_CP1252_SSSE3
// The block converters with byte shuffles, from the SSSE3 level up; the ones here stay the
// portable level's and take what those leave.
bool shuffles() {
  return detail::activelevel() != detail::Level::portable;
}
#endif

void putcrlf(char*& o) {
  o[0] = '\r';
  o[1] = '\n';
  o += 2;
}

// The panel's side of reading: line ends made CR LF and counted. cr: the last part ended in a
// CR, whose partner may begin this one.
struct LineEnds {
  LineEndCounts counts;
  bool cr = false;

  // At a CR or LF at p[i] of p[0, n): writes CR LF and returns the index after the line end,
  // or n with cr set when the CR ends the part.
  std::size_t at(const unsigned char* p, std::size_t i, std::size_t n, char*& o) {
    if (p[i] == '\n') {
      ++counts.lf;
      putcrlf(o);
      return i + 1;
    }
    if (i + 1 == n) {
      cr = true;
      return n;
    }
    putcrlf(o);
    if (p[i + 1] == '\n') {
      ++counts.crlf;
      return i + 2;
    }
    ++counts.cr;
    return i + 1;
  }
  // The start of a part: a CR held back meets its next byte.
  std::size_t begin(const unsigned char* p, std::size_t n, char*& o) {
    if (!cr || n == 0) return 0;
    cr = false;
    putcrlf(o);
    if (p[0] == '\n') {
      ++counts.crlf;
      return 1;
    }
    ++counts.cr;
    return 0;
  }
  void end(char*& o) {
    if (!cr) return;
    cr = false;
    ++counts.cr;
    putcrlf(o);
  }
};

// A 16-byte block copied to o with a byte put in before each byte of `before` (a lone LF's
// CR, the UTF-8 lead of a byte from A0) and after each of `after` (a lone CR's LF). src is the
// block as it goes out, readable for 32 bytes; p the input block, for the leads. Each byte put
// in shifts the rest of the block by one, which a second store from that point writes.
char* insertblock(const char* src, const unsigned char* p, unsigned before, unsigned after,
                  unsigned lonelf, char* o) {
  Block16(reinterpret_cast<const unsigned char*>(src)).store(o);
  unsigned shift = 0;
  for (unsigned all = before | after; all; all &= all - 1, ++shift) {
    const auto k = static_cast<unsigned>(std::countr_zero(all));
    if ((before >> k) & 1) {
      Block16(reinterpret_cast<const unsigned char*>(src + k)).store(o + shift + k + 1);
      o[shift + k] = (lonelf >> k) & 1 ? '\r' : static_cast<char>(0xC2 | ((p[k] >> 6) & 1));
    } else {
      Block16(reinterpret_cast<const unsigned char*>(src + k + 1)).store(o + shift + k + 2);
      o[shift + k + 1] = '\n';
    }
  }
  return o + 16 + shift;
}

// The line ends of a block whose last byte is no CR (so that none needs the next block): the
// pairs, and the lone CRs and LFs that become pairs.
struct BlockEnds {
  unsigned lonecr, lonelf;
  BlockEnds(unsigned crm, unsigned lfm, LineEndCounts& counts) {
    const unsigned pairs = crm & (lfm >> 1);
    lonecr = crm & ~pairs;
    lonelf = lfm & ~(pairs << 1);
    counts.crlf += bitcount(pairs);
    counts.cr += bitcount(lonecr);
    counts.lf += bitcount(lonelf);
  }
};

// UTF-8 bytes go through as they are, their line ends made CR LF. Blocks without CR or LF,
// nearly all of a text, are copied whole, and so are blocks of CR LF pairs.
char* crlftext(const unsigned char* p, std::size_t n, char* o, LineEnds& ends) {
  std::size_t i = ends.begin(p, n, o);
  while (i < n) {
    for (; i + 32 <= n; i += 16) {
      const Block16 b(p + i);
      const unsigned crm = b.eq('\r'), lfm = b.eq('\n');
      if ((crm | lfm) == 0) {
        b.store(o);
        o += 16;
      } else if (crm < 0x8000) {
        const BlockEnds e(crm, lfm, ends.counts);
        o = insertblock(reinterpret_cast<const char*>(p + i), p + i, e.lonelf, e.lonecr, e.lonelf,
                        o);
      } else {
        break; // a CR in the last byte: its partner is in the next block
      }
    }
    const std::size_t stop = std::min(n, i + 16);
    for (; i < stop && p[i] != '\r' && p[i] != '\n'; ++i)
      *o++ = static_cast<char>(p[i]);
    if (i < stop) i = ends.at(p, i, n, o);
  }
  return o;
}

// Windows-1252 bytes become UTF-8, their line ends CR LF. A block of ASCII is copied whole, a
// block with bytes from A0 (two-byte characters) and line ends is converted as a whole too; a
// block with bytes 80 to 9F goes byte by byte from the table.
char* cp1252text(const unsigned char* p, std::size_t n, char* o, LineEnds& ends) {
  const auto& forms = utf8forms();
  alignas(16) char trails[48] = {};
  std::size_t i = ends.begin(p, n, o);
#if LEXITALLY_CP1252_SSSE3
  if (shuffles()) i = detail::cp1252decodeblocks(p, i, n, o, ends.counts);
#endif
  while (i < n) {
    if (i + 16 <= n) {
      const Block16 b(p + i);
      const unsigned crm = b.eq('\r'), lfm = b.eq('\n'), high = b.high();
      if ((crm | lfm | high) == 0) {
        b.store(o);
        i += 16;
        o += 16;
        continue;
      }
      // Each byte put in costs a store and a branch: a block dense with them goes faster
      // through the table.
      if (crm < 0x8000 && b.top(0xE0, 0x80) == 0 && bitcount(crm | lfm | high) <= 4) {
        const BlockEnds e(crm, lfm, ends.counts);
        b.storetrails(trails);
        o = insertblock(trails, p + i, high | e.lonelf, e.lonecr, e.lonelf, o);
        i += 16;
        continue;
      }
    }
    for (const std::size_t stop = std::min(n, i + 16); i < stop;) {
      const Utf8Form& f = forms[p[i]];
      if (f[3] == 0) {
        i = ends.at(p, i, n, o);
        continue;
      }
      std::memcpy(o, f.data(), 4);
      o += static_cast<unsigned char>(f[3]);
      ++i;
    }
  }
  return o;
}

std::string_view markof(FileEncoding encoding) {
  switch (encoding) {
  case FileEncoding::utf8:
  case FileEncoding::utf8bom:
    return kUtf8Bom;
  case FileEncoding::utf16le:
    return "\xFF\xFE";
  case FileEncoding::utf16be:
    return "\xFE\xFF";
  default:
    return {};
  }
}

bool isutf16(FileEncoding encoding) {
  return encoding == FileEncoding::utf16le || encoding == FileEncoding::utf16be;
}

} // namespace

// --- Names -------------------------------------------------------------------------------------

std::string_view encodinglabel(FileEncoding encoding) {
  switch (encoding) {
  case FileEncoding::utf8:
    return "UTF-8";
  case FileEncoding::utf8bom:
    return "UTF-8 BOM";
  case FileEncoding::utf16le:
    return "UTF-16 LE";
  case FileEncoding::utf16be:
    return "UTF-16 BE";
  default:
    return "Windows-1252";
  }
}

std::string_view lineendlabel(LineEnd lineend) {
  switch (lineend) {
  case LineEnd::lf:
    return "LF";
  case LineEnd::cr:
    return "CR";
  default:
    return "CR LF";
  }
}

std::string formatname(const FileFormat& format) {
  std::string name(encodinglabel(format.encoding));
  name += " \xC2\xB7 ";
  name += lineendlabel(format.lineend);
  return name;
}

LineEnd LineEndCounts::mostfrequent() const {
  if (lf > crlf && lf > cr) return LineEnd::lf;
  if (cr > crlf && cr > lf) return LineEnd::cr;
  return LineEnd::crlf;
}

// --- Reading -----------------------------------------------------------------------------------

struct FileDecoder::State {
  FileEncoding encoding;
  ByteSink sink;
  std::unique_ptr<char[]> buffer{new char[kBuffer]};
  std::string_view mark;
  std::string head; // the first bytes while they may still be the mark
  bool started = false;
  bool marked = false;
  LineEnds ends;
  Utf16Decoder utf16{encoding == FileEncoding::utf16be};
  std::string units; // a slice of UTF-16 made UTF-8
  std::uint64_t written = 0;

  State(FileEncoding e, ByteSink s) : encoding(e), sink(std::move(s)), mark(markof(e)) {
    started = mark.empty();
  }

  void emit(const char* end) {
    const std::size_t n = static_cast<std::size_t>(end - buffer.get());
    if (n == 0) return;
    written += n;
    if (sink) sink(std::string_view(buffer.get(), n));
  }

  // A slice of the text after the mark, at most kSlice bytes.
  void slice(std::string_view part) {
    const auto* p = bytes(part);
    char* o = buffer.get();
    switch (encoding) {
    case FileEncoding::windows1252:
      o = cp1252text(p, part.size(), o, ends);
      break;
    case FileEncoding::utf16le:
    case FileEncoding::utf16be:
      units.clear();
      utf16.feed(part, units);
      o = crlftext(bytes(units), units.size(), o, ends);
      break;
    default:
      o = crlftext(p, part.size(), o, ends);
      break;
    }
    emit(o);
  }

  void body(std::string_view text) {
    // A UTF-16 slice of n bytes becomes at most 1.5 n bytes of UTF-8 before its line ends
    // double, so it takes half a slice at a time.
    const std::size_t step = isutf16(encoding) ? kSlice / 2 : kSlice;
    for (std::size_t at = 0; at < text.size(); at += step)
      slice(text.substr(at, step));
  }

  // The first bytes decide whether the file begins with the mark.
  std::string_view skipmark(std::string_view part) {
    const std::size_t take = std::min(part.size(), mark.size() - head.size());
    head.append(part.substr(0, take));
    part.remove_prefix(take);
    if (!mark.starts_with(head)) {
      started = true;
      body(head);
    } else if (head.size() == mark.size()) {
      started = true;
      marked = true;
    }
    return part;
  }
};

FileDecoder::FileDecoder(FileEncoding encoding, ByteSink sink)
    : s_(std::make_unique<State>(encoding, std::move(sink))) {}
FileDecoder::~FileDecoder() = default;

void FileDecoder::feed(std::string_view bytes) {
  if (!s_->started) bytes = s_->skipmark(bytes);
  if (s_->started) s_->body(bytes);
}

void FileDecoder::finish() {
  State& s = *s_;
  if (!s.started) {
    s.started = true;
    s.body(s.head); // a file shorter than the mark, which began like it
  }
  char* o = s.buffer.get();
  if (isutf16(s.encoding)) {
    s.units.clear();
    s.utf16.finish(s.units);
    // The last byte of an odd-length file is no character: it is not a line end either.
    const std::size_t n = s.units.size() - (s.utf16.oddtail() ? 1 : 0);
    o = crlftext(bytes(s.units), n, o, s.ends);
    s.ends.end(o);
    if (s.utf16.oddtail()) *o++ = s.units.back();
  } else {
    s.ends.end(o);
  }
  s.emit(o);
}

FileFormat FileDecoder::format() const {
  FileFormat f;
  f.encoding = s_->encoding;
  if (f.encoding == FileEncoding::utf8 || f.encoding == FileEncoding::utf8bom)
    f.encoding = s_->marked ? FileEncoding::utf8bom : FileEncoding::utf8;
  f.lineend = s_->ends.counts.mostfrequent();
  f.oddtail = isutf16(s_->encoding) && s_->utf16.oddtail();
  return f;
}

const LineEndCounts& FileDecoder::lineends() const {
  return s_->ends.counts;
}

std::uint64_t FileDecoder::written() const {
  return s_->written;
}

// --- Detecting ---------------------------------------------------------------------------------

namespace {

// Line ends of 8-bit text counted without writing it: CRs, LFs and the pairs among them.
struct LineEndTally {
  std::uint64_t crs = 0, lfs = 0, pairs = 0;
  bool cr = false;

  void feed(const unsigned char* p, std::size_t n) {
    if (n == 0) return;
    if (cr && p[0] == '\n') ++pairs;
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
      const Block16 b(p + i);
      const unsigned crm = b.eq('\r'), lfm = b.eq('\n');
      if ((crm | lfm) == 0) continue;
      crs += bitcount(crm);
      lfs += bitcount(lfm);
      pairs += bitcount(crm & (lfm >> 1));
      if ((crm >> 15) && i + 16 < n && p[i + 16] == '\n') ++pairs;
    }
    for (; i < n; ++i) {
      crs += p[i] == '\r';
      lfs += p[i] == '\n';
      pairs += p[i] == '\r' && i + 1 < n && p[i + 1] == '\n';
    }
    cr = p[n - 1] == '\r';
  }
  LineEndCounts counts() const { return {pairs, lfs - pairs, crs - pairs}; }
};

} // namespace

struct FormatDetector::State {
  EncodingDecider decider;
  std::string head; // the first two bytes, which tell UTF-16
  std::unique_ptr<FileDecoder> utf16;
  LineEndTally tally;
  bool finished = false;
  FileFormat format;
};

FormatDetector::FormatDetector() : s_(std::make_unique<State>()) {}
FormatDetector::~FormatDetector() = default;

void FormatDetector::feed(std::string_view part) {
  State& s = *s_;
  s.decider.feed(part);
  if (s.head.size() < 2) {
    const std::size_t take = std::min(part.size(), 2 - s.head.size());
    s.head.append(part.substr(0, take));
    part.remove_prefix(take);
    if (s.head.size() < 2) return;
    // Only a UTF-16 mark changes what a line end is; the decider has the final word on the
    // encoding.
    if (s.head == markof(FileEncoding::utf16le))
      s.utf16 = std::make_unique<FileDecoder>(FileEncoding::utf16le, ByteSink{});
    else if (s.head == markof(FileEncoding::utf16be))
      s.utf16 = std::make_unique<FileDecoder>(FileEncoding::utf16be, ByteSink{});
    if (s.utf16)
      s.utf16->feed(s.head);
    else
      s.tally.feed(bytes(s.head), s.head.size());
  }
  if (s.utf16)
    s.utf16->feed(part);
  else
    s.tally.feed(bytes(part), part.size());
}

FileFormat FormatDetector::result() const {
  State& s = *s_;
  if (s.finished) return s.format;
  s.finished = true;
  s.format.encoding = s.decider.result();
  if (s.utf16) {
    s.utf16->finish();
    s.format.lineend = s.utf16->format().lineend;
    s.format.oddtail = s.utf16->format().oddtail;
  } else {
    if (s.head.size() < 2) s.tally.feed(bytes(s.head), s.head.size());
    s.format.lineend = s.tally.counts().mostfrequent();
  }
  return s.format;
}

FileFormat detectformat(std::string_view bytes) {
  FormatDetector detector;
  detector.feed(bytes);
  return detector.result();
}

// --- Writing -----------------------------------------------------------------------------------

struct FileEncoder::State {
  FileFormat format;
  ByteSink sink;
  std::unique_ptr<char[]> buffer{new char[kBuffer]};
  std::string carry; // the last bytes of a piece that the next one decides
  alignas(16) char latin1[48] = {};
  std::string utf16out;
  Utf16Encoder utf16{format.encoding == FileEncoding::utf16be};
  std::string_view lineend;
  std::string_view mark;
  std::uint64_t consumed = 0; // bytes of text converted so far
  std::uint64_t written = 0;
  std::uint64_t unheld = 0;
  bool failed = false;

  State(const FileFormat& f, ByteSink s)
      : format(f), sink(std::move(s)), lineend(f.lineend == LineEnd::lf   ? "\n"
                                               : f.lineend == LineEnd::cr ? "\r"
                                                                          : "\r\n"),
        mark(f.encoding == FileEncoding::utf8 ? std::string_view() : markof(f.encoding)) {}

  void emit(std::string_view bytes) {
    if (!mark.empty()) {
      const std::string_view m = mark;
      mark = {};
      emit(m);
    }
    if (bytes.empty()) return;
    written += bytes.size();
    if (sink) sink(bytes);
  }

  // The text's line ends in the file's style, a slice of it; returns how much it converted.
  // Unless final, a CR at the end waits for the next byte.
  std::size_t lineends(const unsigned char* p, std::size_t n, bool final, char*& o) {
    std::size_t i = 0;
    while (i < n) {
      // A block whose CRs all have their LF in it loses one byte of each pair (none for CR LF):
      // each removed byte shifts the rest back by one, which a store of the input after it
      // writes.
      for (; i + 32 <= n; i += 16) {
        const Block16 b(p + i);
        const unsigned crm = b.eq('\r');
        b.store(o);
        if (crm == 0) {
          o += 16;
          continue;
        }
        if (crm >= 0x8000) break;
        const unsigned pairs = crm & (b.eq('\n') >> 1);
        unsigned shift = 0;
        if (lineend.size() == 1)
          for (unsigned r = lineend[0] == '\n' ? pairs : pairs << 1; r; r &= r - 1, ++shift) {
            const auto k = static_cast<unsigned>(std::countr_zero(r));
            Block16(p + i + k + 1).store(o + k - shift);
          }
        o += 16 - shift;
      }
      const std::size_t stop = std::min(n, i + 16);
      for (; i < stop && p[i] != '\r'; ++i)
        *o++ = static_cast<char>(p[i]);
      if (i < stop) {
        const std::size_t next = crat(p, i, n, final, o);
        if (next == i) return i;
        i = next;
      }
    }
    return n;
  }

  // The character at p[i] of a slice, not ASCII, into Windows-1252; returns its length, 0
  // when it may still go on in the next piece, or stops the encoder when the code page has
  // no byte for it.
  std::size_t othercharacter(const unsigned char* p, std::size_t i, std::size_t n, bool final,
                             char*& o) {
    std::size_t len = detail::seqlen(p + i, n - i);
    if (len == 0) {
      if (!final) return 0;
      len = 1;
    }
    if (len == 1) {
      *o++ = static_cast<char>(p[i]); // an odd byte goes back as it came
      return 1;
    }
    char32_t u = p[i] & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k)
      u = (u << 6) | (p[i + k] & 0x3F);
    const unsigned char b = u < kTableEnd ? cp1252bytes()[u] : 0;
    if (b == 0) {
      failed = true;
      unheld = consumed + i;
      return 0;
    }
    *o++ = static_cast<char>(b);
    return len;
  }

  // The line end at the CR p[i]; returns the index after it, or i when it waits for the next
  // piece.
  std::size_t crat(const unsigned char* p, std::size_t i, std::size_t n, bool final, char*& o) {
    if (i + 1 == n && !final) return i;
    if (i + 1 < n && p[i + 1] == '\n') {
      std::memcpy(o, lineend.data(), lineend.size());
      o += lineend.size();
      return i + 2;
    }
    *o++ = '\r';
    return i + 1;
  }

  // Blocks of ASCII without CR are copied whole; other blocks go character by character, the
  // letters of Western languages (two-byte sequences up to U+00FF) without a table.
  std::size_t cp1252(const unsigned char* p, std::size_t n, bool final, char*& o) {
    std::size_t i = 0;
#if LEXITALLY_CP1252_SSSE3
    const bool fast = shuffles();
#endif
    while (i < n) {
#if LEXITALLY_CP1252_SSSE3
      if (fast) {
        i = detail::cp1252encodeblocks(p, i, n, format.lineend, o);
        if (i >= n) break;
      }
#endif
      if (i + 16 <= n) {
        const Block16 b(p + i);
        const unsigned crm = b.eq('\r'), high = b.high();
        if ((crm | high) == 0) {
          b.store(o);
          i += 16;
          o += 16;
          continue;
        }
        // A block of ASCII and whole two-byte characters up to U+00FF, with no CR in its last
        // byte: the lead bytes go, and with them the byte of each CR LF that the line end
        // drops.
        const unsigned c2 = b.eq('\xC2'), leads = c2 | b.eq('\xC3'), conts = b.top(0xC0, 0x80);
        if (crm < 0x8000 && leads < 0x8000 && high == (leads | conts) && conts == leads << 1 &&
            ((c2 << 1) & b.top(0xE0, 0x80)) == 0 && bitcount(leads | crm) <= 4) {
          const unsigned pairs = crm & (b.eq('\n') >> 1);
          const unsigned drop = lineend.size() == 2 ? 0 : lineend[0] == '\n' ? pairs : pairs << 1;
          b.storelatin1(latin1);
          Block16(reinterpret_cast<const unsigned char*>(latin1)).store(o);
          unsigned shift = 0;
          for (unsigned r = leads | drop; r; r &= r - 1, ++shift) {
            const auto k = static_cast<unsigned>(std::countr_zero(r));
            Block16(reinterpret_cast<const unsigned char*>(latin1 + k + 1)).store(o + k - shift);
          }
          o += 16 - shift;
          i += 16;
          continue;
        }
      }
      for (const std::size_t stop = std::min(n, i + 16); i < stop;) {
        // ASCII and the two-byte characters U+00A0 to U+00FF without a branch between them:
        // in a Western text they alternate at random.
        const unsigned c = p[i], d = i + 1 < n ? p[i + 1] : 0;
        const unsigned u = ((c & 1u) << 6) | (d & 0x3Fu) | 0x80u;
        const bool two = ((c & 0xFEu) == 0xC2) & ((d & 0xC0u) == 0x80) & (u >= 0xA0);
        if (two | ((c < 0x80) & (c != '\r'))) {
          *o++ = static_cast<char>(two ? u : c);
          i += two ? 2 : 1;
          continue;
        }
        if (c == '\r') {
          const std::size_t next = crat(p, i, n, final, o);
          if (next == i) return i;
          i = next;
          continue;
        }
        const std::size_t len = othercharacter(p, i, n, final, o);
        if (len == 0) return i;
        i += len;
      }
    }
    return n;
  }

  // A slice of text; returns how much of it was converted.
  std::size_t slice(std::string_view text, bool final) {
    const auto* p = bytes(text);
    char* o = buffer.get();
    std::size_t used;
    if (format.encoding == FileEncoding::windows1252) {
      used = cp1252(p, text.size(), final, o);
    } else {
      used = lineends(p, text.size(), final, o);
    }
    consumed += used;
    const std::string_view out(buffer.get(), static_cast<std::size_t>(o - buffer.get()));
    if (failed) return used;
    if (isutf16(format.encoding)) {
      utf16out.clear();
      utf16.feed(out, utf16out);
      emit(utf16out);
    } else {
      emit(out);
    }
    return used;
  }

  // Converts what it can of the text; returns how much.
  std::size_t run(std::string_view text, bool final) {
    std::size_t at = 0;
    while (at < text.size() && !failed) {
      const std::size_t len = std::min(kSlice, text.size() - at);
      const bool last = at + len == text.size();
      const std::size_t used = slice(text.substr(at, len), final && last);
      at += used;
      if (used < len && (last || used == 0)) break;
    }
    return at;
  }
};

FileEncoder::FileEncoder(const FileFormat& format, ByteSink sink)
    : s_(std::make_unique<State>(format, std::move(sink))) {}
FileEncoder::~FileEncoder() = default;

void FileEncoder::feed(std::string_view text) {
  State& s = *s_;
  if (s.failed) return;
  // UTF-8 with CR LF line ends is the panel's own text: it goes through as it is.
  if ((s.format.encoding == FileEncoding::utf8 || s.format.encoding == FileEncoding::utf8bom) &&
      s.format.lineend == LineEnd::crlf) {
    s.consumed += text.size();
    s.emit(text);
    return;
  }
  if (!s.carry.empty()) {
    // The bytes held back, with enough of the piece to decide them (a CR needs one more byte,
    // a sequence at most three).
    const std::size_t held = s.carry.size();
    const std::size_t take = std::min<std::size_t>(text.size(), 4);
    s.carry.append(text.substr(0, take));
    const std::size_t used = s.run(s.carry, false);
    if (s.failed) return;
    if (used < held) {
      s.carry.erase(0, used); // the whole piece is in the carry now
      return;
    }
    s.carry.clear();
    text.remove_prefix(used - held);
  }
  const std::size_t used = s.run(text, false);
  if (!s.failed) s.carry.assign(text.substr(used));
}

void FileEncoder::finish() {
  State& s = *s_;
  if (s.failed) return;
  if (!s.carry.empty()) s.run(s.carry, true);
  s.carry.clear();
  if (s.failed) return;
  if (isutf16(s.format.encoding)) {
    s.utf16out.clear();
    s.utf16.finish(s.utf16out, s.format.oddtail);
    s.emit(s.utf16out);
  }
  s.emit({}); // an empty text still gets its mark
}

bool FileEncoder::cannothold() const {
  return s_->failed;
}

std::uint64_t FileEncoder::unheldat() const {
  return s_->unheld;
}

std::uint64_t FileEncoder::written() const {
  return s_->written;
}

std::size_t firstunheld(std::string_view text) {
  FileEncoder encoder({FileEncoding::windows1252, LineEnd::crlf, false}, {});
  encoder.feed(text);
  encoder.finish();
  return encoder.cannothold() ? static_cast<std::size_t>(encoder.unheldat()) : std::string::npos;
}

} // namespace engine

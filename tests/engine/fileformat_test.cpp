// Files read into panel text and written back: the format a file is found in, the text it
// reads as, and the bytes the text writes in that format, which for a file with one line-end
// style are the file's own, whatever the cuts between the parts.
#include "engine/encoding.h"
#include "engine/fileformat.h"
#include "engine/memotext.h"
#include "levels.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using engine::FileEncoding;
using engine::FileFormat;
using engine::LineEnd;

std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(c));
    out += hex;
  }
  return out;
}

// Cuts anywhere, many of them a byte or two long, some pieces empty.
std::vector<std::string_view> randompieces(std::mt19937& rng, std::string_view text) {
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t len =
        std::min<std::size_t>(text.size() - at, rng() % 4 ? rng() % 6 : rng() % 70000);
    pieces.push_back(text.substr(at, len));
    at += len;
  }
  return pieces;
}

struct Decoded {
  std::string text;
  FileFormat format;
  engine::LineEndCounts counts;
};

Decoded decode(const std::vector<std::string_view>& parts, FileEncoding encoding) {
  Decoded d;
  // However large the parts, the text comes out in runs of bounded size: a file of any size
  // reads in bounded memory.
  engine::FileDecoder decoder(encoding, [&](std::string_view s) {
    EXPECT_LE(s.size(), 64u << 10);
    d.text += s;
  });
  for (const std::string_view part : parts)
    decoder.feed(part);
  decoder.finish();
  EXPECT_EQ(d.text.size(), decoder.written());
  d.format = decoder.format();
  d.counts = decoder.lineends();
  return d;
}
Decoded decode(std::string_view bytes, FileEncoding encoding) {
  return decode(std::vector<std::string_view>{bytes}, encoding);
}

std::string encode(const std::vector<std::string_view>& pieces, const FileFormat& format) {
  std::string bytes;
  engine::FileEncoder encoder(format, [&](std::string_view s) { bytes += s; });
  for (const std::string_view piece : pieces)
    encoder.feed(piece);
  encoder.finish();
  EXPECT_FALSE(encoder.cannothold());
  EXPECT_EQ(bytes.size(), encoder.written());
  return bytes;
}
std::string encode(std::string_view text, const FileFormat& format) {
  return encode(std::vector<std::string_view>{text}, format);
}

// The same text as the engine's whole-text conversions give it, line ends made CR LF after.
std::string reference(std::string_view bytes, FileEncoding encoding) {
  std::string text = engine::textof(bytes, encoding);
  if (encoding == FileEncoding::windows1252) text = engine::cp1252toutf8(text);
  const bool tail = engine::oddutf16tail(bytes, encoding);
  std::string out;
  engine::CrlfParts crlf;
  crlf.add(std::string_view(text).substr(0, text.size() - (tail ? 1 : 0)), out);
  crlf.finish(out);
  if (tail) out += text.back();
  return out;
}

std::string utf16(std::u16string_view units, bool bigendian) {
  std::string out = bigendian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t u : units) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigendian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

TEST(FileFormat, NamesForTheStatusBar) {
  const struct {
    FileFormat format;
    const char* name;
  } cases[] = {
      {{}, "UTF-8 \xC2\xB7 CR LF"},
      {{FileEncoding::windows1252, LineEnd::lf, false}, "Windows-1252 \xC2\xB7 LF"},
      {{FileEncoding::utf8bom, LineEnd::lf, false}, "UTF-8 BOM \xC2\xB7 LF"},
      {{FileEncoding::utf16le, LineEnd::crlf, true}, "UTF-16 LE \xC2\xB7 CR LF"},
      {{FileEncoding::utf16be, LineEnd::cr, false}, "UTF-16 BE \xC2\xB7 CR"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.name, engine::formatname(c.format));
}

TEST(FileFormat, MostFrequentLineEndAndTies) {
  const struct {
    engine::LineEndCounts counts;
    LineEnd expected;
  } cases[] = {
      {{0, 0, 0}, LineEnd::crlf}, {{0, 1, 0}, LineEnd::lf},   {{0, 0, 1}, LineEnd::cr},
      {{1, 2, 0}, LineEnd::lf},   {{2, 1, 1}, LineEnd::crlf}, {{1, 1, 0}, LineEnd::crlf},
      {{0, 3, 3}, LineEnd::crlf}, {{1, 1, 2}, LineEnd::cr},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, c.counts.mostfrequent())
        << c.counts.crlf << " " << c.counts.lf << " " << c.counts.cr;
}

// Small files of every kind: the format found, the panel's text, and the bytes written back
// (the file itself, unless its line ends were mixed).
TEST(FileFormat, SmallFilesReadAndWrittenBack) {
  const std::string le = utf16(u"h\u00e9\r\n\u20ac\r\n\U0001F600", false);
  const std::string be = utf16(u"a\rb\u4e2d\r", true);
  const std::string unpaired = utf16(u"a\xD800\n\xDC00\n", false);
  const struct {
    const char* what;
    std::string bytes;
    FileFormat format;
    std::string text;
    std::string back; // empty: the file itself
  } cases[] = {
      {"empty", "", {}, "", ""},
      {"CR LF", "a\r\nb\r\n", {}, "a\r\nb\r\n", ""},
      {"LF", "a\nb\n\n", {FileEncoding::utf8, LineEnd::lf}, "a\r\nb\r\n\r\n", ""},
      {"CR", "a\rb\r\r", {FileEncoding::utf8, LineEnd::cr}, "a\r\nb\r\n\r\n", ""},
      {"no line end", "word", {}, "word", ""},
      {"line ends only", "\n\n", {FileEncoding::utf8, LineEnd::lf}, "\r\n\r\n", ""},
      {"Windows-1252 LF",
       "caf\xE9\nna\xEFve \x80 \x81\x9F\n",
       {FileEncoding::windows1252, LineEnd::lf},
       "caf\xC3\xA9\r\nna\xC3\xAFve \xE2\x82\xAC \xC2\x81\xC5\xB8\r\n",
       ""},
      {"UTF-8 BOM LF",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9\n",
       {FileEncoding::utf8bom, LineEnd::lf},
       "caf\xC3\xA9\r\n",
       ""},
      {"UTF-8 with one damaged byte",
       "na\xC3\xAFve caf\xE9 \xE2\x82\xAC\r",
       {FileEncoding::utf8, LineEnd::cr},
       "na\xC3\xAFve caf\xE9 \xE2\x82\xAC\r\n",
       ""},
      {"NUL bytes", std::string("a\0b\r\n\0", 6), {}, std::string("a\0b\r\n\0", 6), ""},
      {"UTF-16 LE CR LF",
       le,
       {FileEncoding::utf16le, LineEnd::crlf},
       "h\xC3\xA9\r\n\xE2\x82\xAC\r\n\xF0\x9F\x98\x80",
       ""},
      {"UTF-16 BE CR", be, {FileEncoding::utf16be, LineEnd::cr}, "a\r\nb\xE4\xB8\xAD\r\n", ""},
      {"UTF-16 unpaired surrogates",
       unpaired,
       {FileEncoding::utf16le, LineEnd::lf},
       "a\xED\xA0\x80\r\n\xED\xB0\x80\r\n",
       ""},
      // An odd-length UTF-16 file's last byte is a byte, never a line end, even after a CR.
      {"UTF-16 odd length after a CR",
       utf16(u"a\r", false) + "\n",
       {FileEncoding::utf16le, LineEnd::cr, true},
       "a\r\n\n",
       ""},
      {"UTF-16 odd length CR",
       utf16(u"a\nb", true) + "\r",
       {FileEncoding::utf16be, LineEnd::lf, true},
       "a\r\nb\r",
       ""},
      {"mixed, LF most",
       "a\r\nb\nc\n",
       {FileEncoding::utf8, LineEnd::lf},
       "a\r\nb\r\nc\r\n",
       "a\nb\nc\n"},
      {"mixed, a tie", "a\nb\r", {}, "a\r\nb\r\n", "a\r\nb\r\n"},
      {"CR then CR LF", "a\r\r\n", {}, "a\r\n\r\n", "a\r\n\r\n"},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", {FileEncoding::utf8bom}, "", ""},
      {"UTF-16 LE mark alone", "\xFF\xFE", {FileEncoding::utf16le}, "", ""},
      {"UTF-16 BE mark alone", "\xFE\xFF", {FileEncoding::utf16be}, "", ""},
      {"half a mark", "\xEF\xBB", {FileEncoding::windows1252}, "\xC3\xAF\xC2\xBB", ""},
  };
  std::mt19937 rng(17);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.format, engine::detectformat(c.bytes));
    const Decoded d = decode(c.bytes, c.format.encoding);
    EXPECT_EQ(c.format, d.format);
    EXPECT_EQ(shown(c.text), shown(d.text));
    const std::string& back = c.back.empty() ? c.bytes : c.back;
    EXPECT_EQ(shown(back), shown(encode(d.text, d.format)));
    // Byte by byte, both ways.
    std::vector<std::string_view> bytes, chars;
    for (std::size_t i = 0; i < c.bytes.size(); ++i)
      bytes.push_back(std::string_view(c.bytes).substr(i, 1));
    for (std::size_t i = 0; i < d.text.size(); ++i)
      chars.push_back(std::string_view(d.text).substr(i, 1));
    EXPECT_EQ(shown(c.text), shown(decode(bytes, c.format.encoding).text));
    EXPECT_EQ(shown(back), shown(encode(chars, d.format)));
    engine::FormatDetector detector;
    for (const std::string_view b : bytes)
      detector.feed(b);
    EXPECT_EQ(c.format, detector.result());
  }
}

// Told the encoding by the user: a mark of another encoding is text; a UTF-8 mark is found
// when reading as UTF-8; UTF-16 without its mark is read whole and written with it.
TEST(FileFormat, ReopenedWithAnotherEncoding) {
  EXPECT_EQ("\xC3\xAF\xC2\xBB\xC2\xBF"
            "a",
            decode("\xEF\xBB\xBF"
                   "a",
                   FileEncoding::windows1252)
                .text);
  const Decoded marked = decode("\xEF\xBB\xBFx", FileEncoding::utf8);
  EXPECT_EQ("x", marked.text);
  EXPECT_EQ(FileEncoding::utf8bom, marked.format.encoding);
  const Decoded bare = decode(std::string("h\0i\0", 4), FileEncoding::utf16le);
  EXPECT_EQ("hi", bare.text);
  EXPECT_EQ(utf16(u"hi", false), encode(bare.text, bare.format));
  EXPECT_EQ("\xEF\xBF\xBE", decode("\xFF\xFE", FileEncoding::utf16be).text); // U+FFFE
}

// Text that the panel does not normally hold: lone CR and LF go out as they are; an odd byte
// goes back as the same byte in 8-bit files and as its Windows-1252 character in UTF-16.
TEST(FileFormat, LoneLineEndsAndOddBytesWrittenAsTheyAre) {
  const std::string text = "a\rb\nc\r\nd\xE9!";
  EXPECT_EQ("a\rb\nc\nd\xE9!", encode(text, {FileEncoding::utf8, LineEnd::lf}));
  EXPECT_EQ("a\rb\nc\rd\xE9!", encode(text, {FileEncoding::windows1252, LineEnd::cr}));
  EXPECT_EQ(text, encode(text, {FileEncoding::utf8, LineEnd::crlf}));
  EXPECT_EQ("\xEF\xBB\xBF" + text, encode(text, {FileEncoding::utf8bom, LineEnd::crlf}));
  EXPECT_EQ(utf16(u"a\rb\nc\nd\u00e9!", false), encode(text, {FileEncoding::utf16le, LineEnd::lf}));
}

TEST(FileFormat, Windows1252RefusesWhatItCannotHold) {
  const struct {
    std::string text;
    std::size_t unheld;
  } cases[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC \xC5\xB8 \xC2\x81 \xC2\xA0\r\n\xE9", std::string::npos},
      {"ab\r\n\xE6\x97\xA5 and more", 4}, // a Chinese character
      {"\xF0\x9F\x98\x80", 0},            // an emoji
      {"\xCE\xBA", 0},                    // a Greek letter
      {"x\xC2\x80", 1},                   // U+0080: the byte 80 is the euro sign
      {std::string(40000, 'a') + "\xE2\x84\xA2\xE2\x84\xA3", 40003}, // trade mark, then U+2123
  };
  std::mt19937 rng(1252);
  const FileFormat format{FileEncoding::windows1252, LineEnd::crlf, false};
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.text.substr(0, 40)));
    EXPECT_EQ(c.unheld, engine::firstunheld(c.text));
    for (int round = 0; round < 20; ++round) {
      std::string bytes;
      engine::FileEncoder encoder(format, [&](std::string_view s) { bytes += s; });
      for (const std::string_view piece : randompieces(rng, c.text))
        encoder.feed(piece);
      encoder.finish();
      ASSERT_EQ(c.unheld != std::string::npos, encoder.cannothold());
      if (encoder.cannothold()) {
        EXPECT_EQ(c.unheld, encoder.unheldat());
        EXPECT_LE(bytes.size(), c.unheld); // nothing from the character on, no "?"
        EXPECT_EQ(std::string::npos, bytes.find('?'));
      } else {
        std::string expected;
        ASSERT_TRUE(engine::utf8tocp1252(c.text, expected));
        EXPECT_EQ(expected, bytes);
      }
    }
  }
}

// A random file: one line-end style (or, now and then, several), characters of its encoding
// and bytes that are none, NULs, a mark or none, an odd length for UTF-16.
std::string randomfile(std::mt19937& rng, bool& mixed) {
  const auto encoding = static_cast<FileEncoding>(rng() % 5);
  const LineEnd style = static_cast<LineEnd>(rng() % 3);
  mixed = rng() % 8 == 0;
  const auto lineend = [&] {
    const LineEnd s = mixed ? static_cast<LineEnd>(rng() % 3) : style;
    return s == LineEnd::crlf ? std::u16string(u"\r\n")
           : s == LineEnd::lf ? std::u16string(u"\n")
                              : std::u16string(u"\r");
  };
  const std::size_t length = rng() % 4 ? rng() % 40 : rng() % 3000;
  // Now and then line ends in nearly every 16-byte block, several to a block.
  const unsigned every = rng() % 3 ? 10 : 2;
  const bool latin = rng() % 2;
  if (encoding == FileEncoding::utf16le || encoding == FileEncoding::utf16be) {
    std::u16string units;
    while (units.size() < length) {
      const unsigned r = rng() % every;
      if (r == 0) {
        units += lineend();
      } else {
        char16_t u = rng() % 2 ? static_cast<char16_t>('a' + rng() % 26)
                               : static_cast<char16_t>(rng() % 0x10000);
        if (u == '\r' || u == '\n') u = 0;
        units += u;
      }
    }
    std::string file = utf16(units, encoding == FileEncoding::utf16be);
    if (rng() % 3 == 0) file += static_cast<char>(rng() % 256);
    return file;
  }
  std::string file = encoding == FileEncoding::utf8bom ? std::string(engine::kUtf8Bom) : "";
  static const char* const chars[] = {
      "a",    "b",    " ",    "\xC3\xA9",    "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
      "\xE9", "\x80", "\xC3", "\xED\xA0\x80"};
  std::u16string ends;
  while (file.size() < length) {
    const unsigned r = rng() % (every + 2);
    if (r == 0) {
      for (const char16_t u : lineend())
        file += static_cast<char>(u);
    } else if (r == 1) {
      file += '\0';
    } else if (encoding == FileEncoding::windows1252) {
      // Half the files hold only ASCII and the letters from A0, as Western texts do.
      char c = static_cast<char>(latin ? (rng() % 2 ? 32 + rng() % 96 : 0xA0 + rng() % 96)
                                       : rng() % 256);
      if (c == '\r' || c == '\n') c = 'x';
      file += c;
    } else {
      file += chars[rng() % std::size(chars)];
    }
  }
  return file;
}

// Random files in random parts: read as the engine's whole-text conversions read them, and
// written back byte for byte when they have one line-end style; any file written back reads
// as the same text again.
TEST(FileFormat, RandomFilesInRandomPartsComeBack) {
  std::mt19937 rng(2026);
  for (int round = 0; round < 3000; ++round) {
    bool mixed = false;
    const std::string file = randomfile(rng, mixed);
    SCOPED_TRACE(shown(file.substr(0, 200)));
    const FileFormat found = engine::detectformat(file);
    engine::FormatDetector detector;
    for (const std::string_view part : randompieces(rng, file))
      detector.feed(part);
    ASSERT_EQ(found, detector.result());

    const Decoded d = decode(randompieces(rng, file), found.encoding);
    ASSERT_EQ(reference(file, found.encoding), d.text);
    ASSERT_EQ(found, d.format);
    const std::string back = encode(randompieces(rng, d.text), d.format);
    ASSERT_EQ(back, encode(d.text, d.format));
    const int styles = (d.counts.crlf > 0) + (d.counts.lf > 0) + (d.counts.cr > 0);
    if (styles <= 1) {
      ASSERT_EQ(shown(file), shown(back));
    }
    if (!mixed) {
      ASSERT_LE(styles, 1);
    }
    const Decoded again = decode(back, d.format.encoding);
    ASSERT_EQ(d.text, again.text);
    ASSERT_EQ(d.format, again.format);
  }
}

// Long texts cross the converters' slices: CR LF pairs, sequences and UTF-16 units cut at
// every offset near a slice's end.
TEST(FileFormat, LongTextsAcrossSlices) {
  std::mt19937 rng(16384);
  for (const FileEncoding encoding :
       {FileEncoding::utf8, FileEncoding::windows1252, FileEncoding::utf16le}) {
    for (std::size_t shift = 0; shift < 6; ++shift) {
      std::string body(16384 - 2 + shift, 'x');
      body += "\r\n\xE2\x82\xAC\xC3\xA9\r\r\n\n";
      body += std::string(40000, 'y') + "\n";
      std::string file = body;
      if (encoding == FileEncoding::utf16le) file = engine::fromtext(body, encoding);
      if (encoding == FileEncoding::windows1252) {
        ASSERT_TRUE(engine::utf8tocp1252(body, file));
      }
      const Decoded d = decode(randompieces(rng, file), encoding);
      ASSERT_EQ(reference(file, encoding), d.text) << shown(file.substr(16370, 40));
      const Decoded whole = decode(file, encoding);
      ASSERT_EQ(d.text, whole.text);
      const std::string back = encode(randompieces(rng, d.text), d.format);
      ASSERT_EQ(encode(d.text, d.format), back);
      ASSERT_EQ(d.text, decode(back, encoding).text);
    }
  }
}

// Windows-1252 at each dispatch level against the portable converters, which are the
// reference: the same text, the same line-end counts, the same bytes written, the same
// character refused. The block converters work 16 bytes at a time, so the cases put every kind
// of character and line end at every offset around a block's end, and cut the feed there.
class Windows1252Levels : public LevelTest {
protected:
  struct Read {
    std::string text;
    engine::LineEndCounts counts;
  };
  struct Written {
    std::string bytes;
    bool refused = false;
    std::uint64_t at = 0;
  };
  static Read read(const std::vector<std::string_view>& parts) {
    Read r;
    engine::FileDecoder decoder(FileEncoding::windows1252,
                                [&](std::string_view s) { r.text += s; });
    for (const std::string_view part : parts)
      decoder.feed(part);
    decoder.finish();
    r.counts = decoder.lineends();
    return r;
  }
  static Written write(const std::vector<std::string_view>& pieces, LineEnd lineend) {
    Written w;
    engine::FileEncoder encoder({FileEncoding::windows1252, lineend, false},
                                [&](std::string_view s) { w.bytes += s; });
    for (const std::string_view piece : pieces)
      encoder.feed(piece);
    encoder.finish();
    w.refused = encoder.cannothold();
    w.at = encoder.unheldat();
    return w;
  }
  // Reading and writing in these parts give what the portable level gives for the whole.
  void same(std::string_view file, std::string_view text,
            const std::vector<std::string_view>& fileparts,
            const std::vector<std::string_view>& textparts) {
    using engine::detail::Level;
    engine::detail::setlevel(Level::portable);
    const Read want = read({file});
    Written wanted[3];
    for (int e = 0; e < 3; ++e)
      wanted[e] = write({text}, static_cast<LineEnd>(e));
    engine::detail::setlevel(GetParam());
    SCOPED_TRACE("file " + shown(file) + "\ntext " + shown(text));
    const Read got = read(fileparts);
    ASSERT_EQ(shown(want.text), shown(got.text));
    ASSERT_EQ(want.text, reference(file, FileEncoding::windows1252));
    ASSERT_EQ(want.counts.crlf, got.counts.crlf);
    ASSERT_EQ(want.counts.lf, got.counts.lf);
    ASSERT_EQ(want.counts.cr, got.counts.cr);
    ASSERT_EQ(want.text, read({file}).text);
    for (int e = 0; e < 3; ++e) {
      SCOPED_TRACE(engine::lineendlabel(static_cast<LineEnd>(e)));
      // In the parts, and whole: the blocks begin at other offsets.
      for (const Written& w :
           {write(textparts, static_cast<LineEnd>(e)), write({text}, static_cast<LineEnd>(e))}) {
        ASSERT_EQ(wanted[e].refused, w.refused);
        if (w.refused) {
          ASSERT_EQ(wanted[e].at, w.at);
        } else {
          ASSERT_EQ(shown(wanted[e].bytes), shown(w.bytes));
        }
      }
    }
  }
};

TEST_P(Windows1252Levels, EachCharacterAndLineEndAtEveryOffsetOfABlock) {
  // Windows-1252 bytes: line ends and pairs, letters from A0 (two bytes of UTF-8), bytes 80 to
  // 9F (three bytes, or two for the few the code page leaves undefined).
  const std::vector<std::string> bytes = {"\r\n",
                                          "\r",
                                          "\n",
                                          "\r\r\n",
                                          "\n\r",
                                          "\xE9",
                                          "\xA0\xFF",
                                          "\x80",
                                          "\x81",
                                          "\x99\x9F",
                                          std::string(16, '\xC0'),
                                          "\xE9\r\n\x80"};
  // Panel text: CR LF and lone CR and LF, letters, punctuation the code page holds and lacks,
  // other characters it holds and lacks, an odd byte, a sequence cut short.
  const std::vector<std::string> texts = {"\r\n",
                                          "\r",
                                          "\n",
                                          "\r\r\n",
                                          "\xC3\xA9",
                                          "\xC2\xA0",
                                          "\xC2\x81",
                                          "\xC2\x85",
                                          "\xE2\x82\xAC",
                                          "\xE2\x80\x9C\xE2\x80\x9D",
                                          "\xE2\x80\x80",
                                          "\xE2\x84\xA2",
                                          "\xE2\x84\xA3",
                                          "\xC5\xA0",
                                          "\xE4\xBA\xBA",
                                          "\xC3",
                                          "\xE2\x82",
                                          "\xF0\x9F\x98\x80",
                                          "\xC3\xC3",
                                          "\xE2\xC3\xA9",
                                          "\xC3\xE2\x82\xAC"};
  const std::vector<std::string> fills = {"abcdefgh", "\xE9t\xE9 ", "\x93ja\x94 "};
  const std::vector<std::string> textfills = {"abcdefgh", "\xC3\xA9t\xC3\xA9 ",
                                              "\xE2\x80\x9Cja\xE2\x80\x9D\r\n"};
  const auto around = [](const std::string& fill, const std::string& what, std::size_t at) {
    std::string s;
    while (s.size() < at)
      s += fill;
    s.resize(at);
    s += what;
    while (s.size() < at + what.size() + 40)
      s += fill;
    return s;
  };
  for (std::size_t at = 0; at < 36; ++at)
    for (std::size_t f = 0; f < fills.size(); ++f)
      for (std::size_t k = 0; k < std::max(bytes.size(), texts.size()); ++k) {
        // The fill may end inside a character: then the text begins with an odd byte, which
        // is one more case.
        const std::string file = around(fills[f], bytes[k % bytes.size()], at);
        const std::string text = around(textfills[f], texts[k % texts.size()], at);
        // Cut once where the thing begins, once a byte after.
        const std::size_t cut = at + (k % 2);
        const std::string_view fv(file), tv(text);
        same(file, text, {fv.substr(0, cut), fv.substr(cut)},
             {tv.substr(0, std::min(cut, tv.size())), tv.substr(std::min(cut, tv.size()))});
        if (HasFatalFailure()) return;
      }
}

TEST_P(Windows1252Levels, RandomTextsInRandomParts) {
  std::mt19937 rng(1252);
  static const char* const characters[] = {"a",
                                           "b",
                                           " ",
                                           "\r\n",
                                           "\r",
                                           "\n",
                                           "\xC3\xA9",
                                           "\xC2\xA0",
                                           "\xC2\x9D",
                                           "\xC2\x80",
                                           "\xE2\x82\xAC",
                                           "\xE2\x80\x9C",
                                           "\xC5\x92",
                                           "\xE2\x80\x80",
                                           "\xE4\xBA\xBA",
                                           "\xF0\x9F\x98\x80",
                                           "\xC3",
                                           "\xE2\x84\xA2"};
  for (int round = 0; round < 400; ++round) {
    const std::size_t length = rng() % 4 ? rng() % 100 : rng() % 40000;
    // Dense or sparse in everything but ASCII (now and then with long runs of it), and half
    // the texts held by the code page whole.
    const unsigned spread = rng() % 4 ? 1 + rng() % 8 : 300;
    const bool held = rng() % 2;
    std::string file, text;
    while (file.size() < length) {
      const unsigned r = rng() % (spread + 1);
      const auto b = static_cast<char>(r ? 'a' + rng() % 26 : rng() % 256);
      file += b;
      std::size_t c = r ? 0 : rng() % std::size(characters);
      if (held && c >= 13 && c < 17) c = 6;
      text += r ? std::string(1, b) : characters[c];
    }
    same(file, text, randompieces(rng, file), randompieces(rng, text));
    if (HasFatalFailure()) return;
  }
}

LEXITALLY_INSTANTIATE_LEVELS(Windows1252Levels);

} // namespace

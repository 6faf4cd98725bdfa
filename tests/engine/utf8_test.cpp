// UTF-8 text at every instruction-set level: every Windows-1252 text counts, finds and
// converts the same as its UTF-8 conversion, and random UTF-8 texts full of odd bytes, cut
// sequences, 4-byte characters, NUL and CR LF give what the plain reference gives, whole and
// fed in random pieces.
#include "engine/counting.h"
#include "engine/encoding.h"
#include "engine/findnext.h"
#include "engine/replace.h"
#include "gaptext.h"
#include "levels.h"
#include "reference8.h"
#include "streamed.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using engine::Encoding;

constexpr Encoding kUtf8 = Encoding::utf8;

// Pieces UTF-8 texts are made of: ASCII of every class, well-formed characters of 2 to 4
// bytes (the section and degree signs among them, and letters whose last byte is A7 or B0),
// and odd bytes: stray continuation bytes, lone leads, cut sequences, overlong forms,
// surrogates, code points past U+10FFFF.
const std::vector<std::string> kFragments = {
    "a",
    "b",
    "A",
    " ",
    "-",
    "'",
    "\r",
    "\n",
    "\r\n",
    ".",
    std::string(1, '\0'),
    "\t",
    "\xC3\xA9",         // e acute
    "\xC2\xA7",         // section sign: a separator
    "\xC2\xB0",         // degree sign: a separator
    "\xC3\xA7",         // c cedilla: its second byte is A7
    "\xE2\x80\xB0",     // per mille: its last byte is B0
    "\xCE\xB1\xCE\xB2", // Greek
    "\xD0\xB6",         // Cyrillic
    "\xE6\x97\xA5",     // CJK
    "\xF0\x9F\x98\x80", // 4 bytes
    "\xF4\x8F\xBF\xBF", // U+10FFFF
    "\xA7",
    "\xB0",
    "\x80",
    "\xBF",
    "\xFF",
    "\xC2",
    "\xC0\xAF",
    "\xE2\x82",
    "\xF0\x9F\x98",
    "\xED\xA0\x80",     // a surrogate
    "\xF4\x90\x80\x80", // past U+10FFFF
    "\xE0\x80\x80",     // overlong
    "\xC4",
    "\xE4",
    "\xF8\x88\x80\x80\x80", // a five-byte form
    "\xFA\xB8\xB8\xB8",
};

std::string randomutf8(std::mt19937& rng, std::size_t fragments) {
  std::string text;
  std::uniform_int_distribution<std::size_t> pick(0, kFragments.size() - 1);
  // Half the texts lean on a few fragments, so that matches are dense.
  const std::size_t limit = rng() % 2 ? kFragments.size() : 4 + rng() % 6;
  for (std::size_t k = 0; k < fragments; ++k) {
    const std::size_t i = pick(rng) % limit;
    const std::size_t run = rng() % 16 == 0 ? 1 + rng() % 70 : 1;
    for (std::size_t r = 0; r < run; ++r)
      text += kFragments[i];
  }
  return text;
}

std::string randomword(std::mt19937& rng, const std::string& text) {
  if (!text.empty() && rng() % 3 != 0) {
    const std::size_t at = rng() % text.size();
    const std::size_t len = 1 + rng() % std::min<std::size_t>(8, text.size() - at);
    return text.substr(at, len); // may begin or end inside a character
  }
  return randomutf8(rng, 1 + rng() % 3);
}

// Random cuts, inside characters too.
std::vector<std::string_view> randompieces(std::mt19937& rng, std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t len =
        std::min<std::size_t>(text.size() - at, rng() % 4 ? rng() % 6 : rng() % 200);
    pieces.push_back(text.substr(at, len));
    at += len;
  }
  return pieces;
}

std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(c));
    out += hex;
  }
  return out;
}

class Utf8Test : public LevelTest {};

TEST_P(Utf8Test, WindowsTextCountsTheSameInBothEncodings) {
  std::mt19937 rng(1252);
  std::vector<std::string> texts;
  for (int c = 0; c < 256; ++c) // every byte value alone, and between two letters
    for (const std::string& around : {std::string(), std::string("x")})
      texts.push_back(around + static_cast<char>(c) + around);
  for (int round = 0; round < 300; ++round) {
    std::string text(rng() % 300, '\0');
    const bool prose = round % 2;
    for (char& c : text)
      c = prose ? " a-'b.\xE4\xA7\xB0\x80\x9D\r\n"[rng() % 14] : static_cast<char>(rng() % 256);
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const std::string utf8 = engine::cp1252toutf8(text);
    SCOPED_TRACE(shown(text));
    EXPECT_EQ(engine::countchars(text), engine::countchars(utf8, kUtf8));
    EXPECT_EQ(engine::countwords(text), engine::countwords(utf8, kUtf8));
    for (int k = 0; k < 4; ++k) {
      const std::size_t at = text.empty() ? 0 : rng() % text.size();
      const std::string word = text.substr(at, 1 + rng() % 3);
      const std::string word8 = engine::cp1252toutf8(word);
      for (const bool mc : {false, true}) {
        for (const bool ww : {false, true})
          EXPECT_EQ(engine::countword(text, word, mc, ww),
                    engine::countword(utf8, word8, mc, ww, kUtf8))
              << shown(word) << mc << ww;
        EXPECT_EQ(engine::cp1252toutf8(engine::replaceseq(text, word, "<>", mc)),
                  engine::replaceseq(utf8, word8, "<>", mc, kUtf8))
            << shown(word);
      }
    }
  }
}

TEST_P(Utf8Test, RandomTextsAgreeWithTheReferenceWholeAndInPieces) {
  std::mt19937 rng(8);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = randomutf8(rng, rng() % 4 ? rng() % 40 : rng() % 400);
    const std::string word = randomword(rng, text);
    const bool mc = rng() % 2, ww = rng() % 2;
    SCOPED_TRACE(shown(text) + "| word " + shown(word) + (mc ? " mc" : "") + (ww ? " ww" : ""));
    const std::uint64_t chars = ref8::countchars(text), words = ref8::countwords(text),
                        occurrences = ref8::countword(text, word, mc, ww);
    const std::string replaced = ref8::replaceseq(text, word, "#", mc);
    ASSERT_EQ(chars, engine::countchars(text, kUtf8));
    ASSERT_EQ(words, engine::countwords(text, kUtf8));
    ASSERT_EQ(occurrences, engine::countword(text, word, mc, ww, kUtf8));
    ASSERT_EQ(replaced, engine::replaceseq(text, word, "#", mc, kUtf8));
    const enginetest::Streamed streamed =
        enginetest::stream(randompieces(rng, text), word, "#", mc, ww, kUtf8);
    ASSERT_EQ(chars, streamed.chars);
    ASSERT_EQ(words, streamed.words);
    ASSERT_EQ(occurrences, streamed.occurrences);
    ASSERT_EQ(replaced, streamed.replaced);
  }
}

// The spots below put at every place near a block's ends in base: odd bytes among them that
// are separators in Windows-1252 (A7, B0) tell a wrong word count from a right one. The text
// is also counted by the counter the window uses, and in two pieces cut inside the spot.
void onespotanywhere(const std::string& base) {
  const std::vector<std::string> spots = {"",
                                          "\xE6\x97"
                                          "a",
                                          "\xF0\x9D\x84",
                                          "\x80",
                                          "\xC2\xA7",
                                          "\xC2\xB0",
                                          "\xE0\x80\x80",
                                          "\xED\xA0\x80",
                                          "\xF4\x90\x80\x80",
                                          "\xC0\xAF",
                                          "\xFF",
                                          "\xC2",
                                          "\xE9 ",
                                          "' ",
                                          "\xA7\xB0",
                                          "\xC2\xC2\xA7",
                                          "\xF0\x9D\x84\x9E\x9E",
                                          "\xC1"
                                          "a",
                                          "\xC0\x80",
                                          "\xE0\xA0\x80",
                                          "\xED\x9F\xBF",
                                          "\xE4\x80",
                                          "\xEF",
                                          "\xED\xA7\x80",
                                          "\xE0\x80\xB0",
                                          "\xF0\x80\xA7\x80",
                                          "\xC1\xA7"};
  for (const std::string& spot : spots)
    for (std::size_t at = 0; at <= base.size(); ++at) {
      if (at % 64 > 4 && at % 64 < 54) continue; // far from a block's ends
      const std::string text = base.substr(0, at) + spot + base.substr(at);
      SCOPED_TRACE("spot " + shown(spot) + " at " + std::to_string(at));
      const std::uint64_t chars = ref8::countchars(text), words = ref8::countwords(text);
      ASSERT_EQ(chars, engine::countchars(text, kUtf8));
      ASSERT_EQ(words, engine::countwords(text, kUtf8));
      engine::CharWordCounter counter(kUtf8);
      counter.feed(text);
      ASSERT_EQ(chars, counter.chars());
      const std::size_t cut = at + spot.size() / 2;
      const engine::SplitText split(std::string_view(text).substr(0, cut),
                                    std::string_view(text).substr(cut));
      ASSERT_EQ(chars, engine::countchars(split, kUtf8));
      ASSERT_EQ(words, engine::countwords(split, kUtf8));
      std::uint64_t sequences = 0, odd = 0;
      for (const ref8::Char& ch : ref8::decode(text)) {
        sequences += ch.code >= 0x80;
        odd += ch.code < 0;
      }
      const engine::detail::Utf8Tally tally =
          engine::detail::kernels().tally8(engine::detail::bytes(text), text.size());
      ASSERT_EQ(sequences, tally.sequences);
      ASSERT_EQ(odd, tally.odd);
    }
}

// Well-formed text a group of blocks or two long, with one damaged or special spot put at every
// place: runs of well-formed text are checked and counted a block or a group of blocks at a time,
// so each spot must also fall across the ends of blocks and groups, cutting the sequences there.
// Text of two- and three-byte letters other than E0 and ED takes the lean group check, whose
// spots are those bytes, four-byte characters and C0 or C1 alone; with four-byte characters
// in it, the text takes the pair check.
TEST_P(Utf8Test, OneSpotAnywhereInWellFormedTextAgreesWithTheReference) {
  struct Alphabet {
    std::vector<std::string> letters;
    std::size_t length;
  };
  const Alphabet alphabets[] = {{{"\xCE\xBB", "\xE6\x97\xA5", "\xF0\x9D\x84\x9E", "ab ", "\xC3\xA7",
                                  "\xE2\x80\xB0", "\xC2\xB0", "x-y", "\xD0\xB6\r\n"},
                                 1400},
                                {{"\xCE\xBB", "\xE6\x97\xA5", "ab ", "\xC3\xA7", "\xE2\x80\xB0",
                                  "\xC2\xB0", "x-y", "\xD0\xB6\r\n", "\xEF\xBF\xBD", "\xC2\xA7"},
                                 2600}};
  for (const auto& [letters, length] : alphabets) {
    std::string base;
    for (std::size_t k = 0; base.size() < length; k = (k * 5 + 3) % 97)
      base += letters[k % letters.size()];
    ASSERT_NO_FATAL_FAILURE(onespotanywhere(base));
  }
}

TEST_P(Utf8Test, CharactersAndClassesByCodePoint) {
  struct Case {
    std::string text;
    std::uint64_t chars, words;
  };
  const Case cases[] = {
      {"caf\xC3\xA9", 4, 1},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 3, 1},
      {"a\xC2\xA7"
       "b",
       3, 2}, // section sign separates
      {"a\xC2\xB0"
       "b",
       3, 2},                  // degree sign separates
      {"gar\xC3\xA7on", 6, 1}, // A7 inside c cedilla does not
      {"a\xA7"
       "b",
       3, 2}, // an odd A7 is the Windows-1252 section sign
      {"a\xC2\xA0"
       "b",
       3, 1},                       // no-break space is a letter
      {"\xC2\xA7- \xC2\xA7", 4, 0}, // a lone hyphen between separators
      {"x\xF0\x9F\x98\x80y", 3, 1},
      {"\xE2\x82", 2, 1},     // a cut sequence: two odd bytes
      {"\xED\xA0\x80", 3, 1}, // a surrogate: three odd bytes
      {"a\r\n\xC3\xA9\r\n", 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.chars, engine::countchars(c.text, kUtf8)) << shown(c.text);
    EXPECT_EQ(c.words, engine::countwords(c.text, kUtf8)) << shown(c.text);
  }
  // Occurrences move on by characters, and a character is never split by a match.
  EXPECT_EQ(1u, engine::countword("\xC3\xA9\xC3\xA9", "\xC3\xA9", true, false, kUtf8));
  EXPECT_EQ(0u, engine::countword("a\xC3\xA9", "\xC3\xA9", true, false, kUtf8)); // last char
  EXPECT_EQ(0u, engine::countword("\xC3\xA7", "\xA7", true, false, kUtf8));
  EXPECT_EQ(1u, engine::countword("\xA7 a", "\xA7", true, false, kUtf8));
  // Case folds ASCII only: E acute is not e acute.
  EXPECT_EQ(1u, engine::countword("\xC3\x89T\xC3\xA9 \xC3\xA9t\xC3\xA9", "\xC3\xA9T\xC3\xA9", false,
                                  true, kUtf8));
  // A From that ends with a lead byte never takes half of a character.
  EXPECT_EQ("\xC3\xA7\xC3\xA7\xA7",
            engine::replaceseq("\xC3\xA7\xC3\xA7\xA7", "\xC3\xA7\xC3", "x", true, kUtf8));
  EXPECT_EQ("x\xA7",
            engine::replaceseq("\xC3\xA7\xC3\xA7\xA7", "\xC3\xA7\xC3\xA7", "x", true, kUtf8));
  EXPECT_EQ("\xC3\xA7x", engine::replaceseq("\xC3\xA7\xA7", "\xA7", "x", true, kUtf8));
}

// Find next on UTF-8 text in pieces, cut everywhere (inside characters too), with masks of
// every length: the first match of whole characters, as the reference finds it.
TEST(Utf8Find, FindsWholeCharactersAcrossEveryCut) {
  std::mt19937 rng(15);
  for (int round = 0; round < 400; ++round) {
    const std::string text = randomutf8(rng, rng() % 30);
    const std::string what = randomword(rng, text);
    const bool mc = rng() % 2;
    const std::size_t masked = text.empty() ? 0 : rng() % (text.size() + 1);
    std::string copy = text;
    for (std::size_t i = 0; i < masked; ++i)
      copy[i] = '\x01';
    const std::vector<ref8::Char> chars = ref8::folded(copy, mc), w = ref8::folded(what, mc);
    std::size_t expected = engine::kNotFound, offset = 0;
    for (std::size_t j = 0; j < chars.size() && !what.empty(); offset += chars[j++].bytes.size())
      if (ref8::equalat(chars, j, w)) {
        expected = offset;
        break;
      }
    for (const enginetest::Cut& cut : enginetest::everycut(text)) {
      ASSERT_EQ(expected, engine::findnext(cut.text(), masked, what, mc, kUtf8))
          << shown(text) << "| " << shown(what) << "masked " << masked << " cut " << cut.shown();
    }
  }
}

// The encoding of a file's bytes, on the small cases that decide it.
TEST_P(Utf8Test, EncodingDecision) {
  using engine::FileEncoding;
  const std::string longutf8 = [] {
    std::string t;
    for (int k = 0; k < 50; ++k)
      t += "caf\xC3\xA9 na\xC3\xAFve ";
    return t + "\xE9"; // one damaged byte
  }();
  const struct {
    std::string bytes;
    FileEncoding expected;
  } cases[] = {
      {"", FileEncoding::utf8},
      {"plain ASCII only", FileEncoding::utf8},
      {"\xEF\xBB\xBFmark", FileEncoding::utf8bom},
      {"\xEF\xBB\xBF\xE9", FileEncoding::utf8bom}, // the mark decides
      {"\xFF\xFEh\0i\0", FileEncoding::utf16le},
      {"\xFE\xFF\0h\0i", FileEncoding::utf16be},
      {"caf\xC3\xA9", FileEncoding::utf8},
      {longutf8, FileEncoding::utf8},
      {"caf\xE9 na\xEFve d\xE9j\xE0", FileEncoding::windows1252},
      {"\xC3\xA9\xE9", FileEncoding::windows1252}, // as many odd bytes as sequences
      {std::string(200, 'a') + "\xE2\x82\xAC" + std::string(100, 'b'), FileEncoding::utf8},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, engine::decideencoding(c.bytes)) << shown(c.bytes);
  EXPECT_EQ("mark", engine::textof("\xEF\xBB\xBFmark", FileEncoding::utf8bom));
}

// UTF-16: pairs become 4-byte characters, an unpaired surrogate stays as odd bytes, and the
// way back gives every byte again.
TEST(Utf16, ConvertsBothWaysKeepingUnpairedSurrogates) {
  using engine::FileEncoding;
  const std::string le("\xFF\xFE"
                       "a\0"
                       "\x3D\xD8\x00\xDE"
                       "\x00\xD8"
                       "b\0"
                       "\x00\xDC",
                       14);
  const std::string text = engine::textof(le, FileEncoding::utf16le);
  EXPECT_EQ("a\xF0\x9F\x98\x80\xED\xA0\x80"
            "b\xED\xB0\x80",
            text);
  EXPECT_EQ(9u, engine::countchars(text, kUtf8)); // a, the emoji, 3 + 3 odd bytes, b
  EXPECT_EQ(le, engine::fromtext(text, FileEncoding::utf16le));
  std::string be = "\xFE\xFF";
  for (std::size_t i = 2; i + 1 < le.size(); i += 2)
    be += std::string{le[i + 1], le[i]};
  EXPECT_EQ(text, engine::textof(be, FileEncoding::utf16be));
  EXPECT_EQ(be, engine::fromtext(text, FileEncoding::utf16be));
}

// An odd-length UTF-16 file's last byte is the file's, whatever its value: an ASCII one must
// not come back as a unit (the byte and a NUL).
TEST(Utf16, OddLastByteComesBackAlone) {
  using engine::FileEncoding;
  for (const FileEncoding encoding : {FileEncoding::utf16le, FileEncoding::utf16be}) {
    for (const char last : {'\0', 'A', '\r', '\x80', '\xC3', '\xFF'}) {
      std::string bytes = engine::fromtext("hi", encoding);
      bytes.push_back(last);
      ASSERT_TRUE(engine::oddutf16tail(bytes, encoding));
      const std::string text = engine::textof(bytes, encoding);
      EXPECT_EQ(3u, engine::countchars(text, kUtf8) + (last == '\r')) << int(last);
      EXPECT_EQ(bytes, engine::fromtext(text, encoding, true)) << int(last);
    }
  }
}

// The decision and the UTF-16 conversions fed in pieces give what they give on the whole, and
// the decision counts what the reference decodes.
TEST_P(Utf8Test, DecisionAndUtf16InPieces) {
  std::mt19937 rng(16);
  for (int round = 0; round < 2000; ++round) {
    const std::string text = randomutf8(rng, rng() % 4 ? rng() % 30 : rng() % 300);
    std::size_t sequences = 0, odd = 0;
    for (const ref8::Char& c : ref8::decode(text)) {
      sequences += c.code >= 0x80;
      odd += c.code < 0;
    }
    const auto expected = text.starts_with(engine::kUtf8Bom) ? engine::FileEncoding::utf8bom
                          : text.starts_with("\xFF\xFE")     ? engine::FileEncoding::utf16le
                          : text.starts_with("\xFE\xFF")     ? engine::FileEncoding::utf16be
                          : odd == 0 || sequences > odd      ? engine::FileEncoding::utf8
                                                             : engine::FileEncoding::windows1252;
    const std::vector<std::string_view> pieces = randompieces(rng, text);
    engine::EncodingDecider decider;
    for (const std::string_view piece : pieces)
      decider.feed(piece);
    ASSERT_EQ(expected, decider.result()) << shown(text);
    ASSERT_EQ(expected, engine::decideencoding(text)) << shown(text);

    for (const bool be : {false, true}) {
      engine::Utf16Decoder decoder(be);
      engine::Utf16Encoder encoder(be);
      std::string decoded, encoded;
      for (const std::string_view piece : pieces)
        decoder.feed(piece, decoded);
      decoder.finish(decoded);
      ASSERT_EQ(engine::utf16toutf8(text, be), decoded) << shown(text);
      for (const std::string_view piece : randompieces(rng, decoded))
        encoder.feed(piece, encoded);
      ASSERT_EQ(text.size() % 2 == 1, decoder.oddtail());
      encoder.finish(encoded, decoder.oddtail());
      ASSERT_EQ(engine::utf8toutf16(decoded, be, decoder.oddtail()), encoded) << shown(decoded);
      // Any bytes read as UTF-16 come back as they were, an odd last byte included.
      ASSERT_EQ(text, encoded) << shown(text);
      // And the random UTF-8 text itself, 4-byte characters cut anywhere.
      engine::Utf16Encoder direct(be);
      std::string direct16;
      for (const std::string_view piece : pieces)
        direct.feed(piece, direct16);
      direct.finish(direct16);
      ASSERT_EQ(engine::utf8toutf16(text, be), direct16) << shown(text);
    }
  }
}

TEST(Cp1252, EveryByteGoesToUtf8AndBack) {
  std::string all;
  for (int c = 0; c < 256; ++c)
    all.push_back(static_cast<char>(c));
  std::string back;
  ASSERT_TRUE(engine::utf8tocp1252(engine::cp1252toutf8(all), back));
  EXPECT_EQ(all, back);
  EXPECT_FALSE(engine::utf8tocp1252("\xE6\x97\xA5", back)); // no Windows-1252 byte for it
}

LEXITALLY_INSTANTIATE_LEVELS(Utf8Test);

} // namespace

#include "engine/blocktext.h"
#include "engine/charindex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using engine::BlockText;
using engine::CharIndex;
using engine::Encoding;

BlockText built(std::string_view bytes) {
  BlockText::Builder builder;
  builder.append(bytes);
  return builder.finish();
}

std::string whole(const BlockText& text) {
  std::string out;
  text.copy(0, text.size(), out);
  return out;
}

// The length of the character at i, by the table of well-formed UTF-8 sequences, written out
// apart from the engine's reader: a byte that starts none is a character of its own.
std::size_t plainlength(const std::string& s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t more = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF)
    more = 1;
  else if (c == 0xE0)
    more = 2, lo = 0xA0;
  else if (c == 0xED)
    more = 2, hi = 0x9F;
  else if (c >= 0xE1 && c <= 0xEF)
    more = 2;
  else if (c == 0xF0)
    more = 3, lo = 0x90;
  else if (c == 0xF4)
    more = 3, hi = 0x8F;
  else if (c >= 0xF1 && c <= 0xF3)
    more = 3;
  for (std::size_t k = 1; k <= more; ++k) {
    if (i + k >= s.size()) return 1;
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return 1;
  }
  return more + 1;
}

// The plain walk from the start: the units before the character of every byte offset, and the
// character start of every unit offset.
struct Walk {
  std::vector<std::uint64_t> unitof; // size + 1 entries
  std::vector<std::uint64_t> byteof; // units + 1 entries
};
Walk plainwalk(const std::string& s) {
  Walk w;
  std::uint64_t units = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = plainlength(s, i);
    for (std::size_t k = 0; k < len; ++k)
      w.unitof.push_back(units);
    for (std::size_t k = 0; k < (len == 4 ? 2u : 1u); ++k)
      w.byteof.push_back(i);
    units += len == 4 ? 2 : 1;
    i += len;
  }
  w.unitof.push_back(units);
  w.byteof.push_back(s.size());
  return w;
}

// Every offset (or a sample of a long text) converted both ways, and each character start,
// against the plain walk.
::testing::AssertionResult agrees(CharIndex& index, const BlockText& text, std::mt19937& random,
                                  std::size_t sample = 0) {
  const std::string s = whole(text);
  const Walk w = plainwalk(s);
  const std::uint64_t units = w.byteof.size() - 1;
  auto pick = [&](std::uint64_t n, std::size_t k) {
    return sample == 0 ? k : (k == 0 ? n : random() % (n + 1));
  };
  const std::size_t bytes = sample ? sample : s.size() + 1;
  // Queries in a random order: the index grows lazily from wherever the first one lands.
  std::vector<std::uint64_t> order;
  for (std::size_t k = 0; k < bytes; ++k)
    order.push_back(pick(s.size(), k));
  std::shuffle(order.begin(), order.end(), random);
  for (const std::uint64_t b : order) {
    if (index.unitof(text, b) != w.unitof[b])
      return ::testing::AssertionFailure()
             << "unitof(" << b << ") " << index.unitof(text, b) << " for " << w.unitof[b];
    const std::uint64_t start = w.byteof[w.unitof[b]];
    if (b < s.size() && index.charstart(text, b) != start)
      return ::testing::AssertionFailure()
             << "charstart(" << b << ") " << index.charstart(text, b) << " for " << start;
  }
  const std::size_t count = sample ? sample : units + 1;
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint64_t u = pick(units, k);
    if (index.byteof(text, u) != w.byteof[u])
      return ::testing::AssertionFailure()
             << "byteof(" << u << ") " << index.byteof(text, u) << " for " << w.byteof[u];
  }
  if (index.unitcount(text) != units)
    return ::testing::AssertionFailure()
           << "unitcount " << index.unitcount(text) << " for " << units;
  std::u16string shown;
  engine::appendunits(index.encoding(), s, shown);
  if (shown.size() != units)
    return ::testing::AssertionFailure() << "appendunits gives " << shown.size() << " units";
  if (index.unitof(text, s.size() + 5) != units || index.byteof(text, units + 5) != s.size())
    return ::testing::AssertionFailure() << "offsets past the end";
  return ::testing::AssertionSuccess();
}

const char* const kShapes[] = {
    "plain ASCII text\r\n",
    "caf\xC3\xA9 \xE2\x82\xAC 5",            // two- and three-byte sequences
    "\xF0\x9F\x98\x80 and \xF4\x8F\xBF\xBF", // surrogate pairs, the last code point
    "\x80\x80\xBF",                          // continuation bytes alone
    "\xE2\x82\x41\xE2", // a cut sequence, a lead at the end ("A" written as \x41)
    "\xC0\x80\xC1\xBF\xE0\x80\x80\xF0\x80\x80\x80", // overlong forms: every byte odd
    "\xED\xA0\x80\xED\x9F\xBF",                     // a surrogate (odd) and U+D7FF
    "\xF4\x90\x80\x80\xF5\x80",                     // beyond U+10FFFF
    "\xF0\x9F\x98",                                 // a four-byte sequence cut at the end
    "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
};

TEST(CharIndex, OffsetsOfEachShapeOfCharacterMatchThePlainWalk) {
  std::mt19937 random(1);
  for (const std::uint64_t stride : {8u, 64u}) {
    for (const char* shape : kShapes) {
      // Each shape alone, and repeated so that checkpoints fall inside its sequences.
      for (int times : {1, 13}) {
        std::string s;
        for (int k = 0; k < times; ++k)
          s += shape;
        const BlockText text = built(s);
        CharIndex index(Encoding::utf8, stride);
        EXPECT_TRUE(agrees(index, text, random)) << "shape " << shape << " x" << times;
      }
    }
  }
  // A few figures by hand, so that the walk above is not the only witness.
  CharIndex index(Encoding::utf8);
  const BlockText pair = built("a\xF0\x9F\x98\x80"
                               "b");
  EXPECT_EQ(index.unitcount(pair), 4u);
  EXPECT_EQ(index.byteof(pair, 2), 1u); // the second unit of the pair is its character's
  EXPECT_EQ(index.byteof(pair, 3), 5u);
  EXPECT_EQ(index.unitof(pair, 3), 1u);
  const BlockText odd = built("\xE2\x82"
                              "A");
  EXPECT_EQ(index.unitcount(odd), 3u);
  // The units themselves: an odd byte shows as its Windows-1252 character.
  std::u16string shown;
  engine::appendunits(Encoding::utf8,
                      "\xC3\xA9\xF0\x9F\x98\x80\x80\xE2\x82"
                      "A",
                      shown);
  EXPECT_EQ(shown, u"\u00E9\U0001F600\u20AC\u00E2\u201A"
                   "A");
  shown.clear();
  engine::appendunits(Encoding::windows1252, "\xE9\x80\r\n", shown);
  EXPECT_EQ(shown, u"\u00E9\u20AC\r\n");
  // Long well-formed stretches (counted a stretch at a time), one with an odd byte inside.
  std::string pairs;
  for (int k = 0; k < 300; ++k)
    pairs += k % 3 ? "\xF0\x9F\x98\x80" : "\xC3\xA9x";
  EXPECT_EQ(index.unitcount(built(pairs)), 200u * 2 + 100 * 2);
  EXPECT_EQ(index.unitcount(built(pairs + "\xA9" + pairs)), 2 * 600u + 1);
}

TEST(CharIndex, Windows1252IsOneUnitPerByteAndHoldsNothing) {
  const BlockText text = built("caf\xE9 \x80\r\n");
  CharIndex index;
  EXPECT_EQ(index.unitcount(text), text.size());
  EXPECT_EQ(index.unitof(text, 4), 4u);
  EXPECT_EQ(index.byteof(text, 6), 6u);
  EXPECT_EQ(index.charstart(text, 3), 3u);
  EXPECT_EQ(index.byteof(text, 100), text.size());
  EXPECT_EQ(index.checkpoints(), 1u);
  EXPECT_EQ(index.decoded(), 0u);
}

// Edits that join or split sequences right at their edges, with checkpoints close by.
TEST(CharIndex, EditsThatJoinOrSplitSequencesAtTheirEdges) {
  struct Case {
    const char* before;
    std::uint64_t pos, removed;
    const char* added;
  };
  const Case cases[] = {
      {"xx\xE2yyyyyyyyyyyyyyyy", 3, 0, "\x82\xAC"},         // completes a euro sign
      {"xx\xE2\x82\xACyyyyyyyyyyyyyyyyyy", 3, 1, ""},       // cuts one: all three odd
      {"xx\x82\xACyyyyyyyyyyyyyyyyy", 2, 0, "\xE2"},        // a lead before two bytes
      {"xx\xF0\x9F\x98\x80yyyyyyyyyyyyyyy", 2, 1, ""},      // a pair loses its lead
      {"xx\xF0\x9F\x98\x80yyyyyyyyyyyyyyy", 6, 0, "\x80"},  // a byte after a pair
      {"\x9F\x98\x80yyyyyyyyyyyyyyyyyyyyy", 0, 0, "\xF0"},  // at the very start
      {"yyyyyyyyyyyyyyyyyyyyy\xF0\x9F", 23, 0, "\x98\x80"}, // at the very end
      {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 4, 9, "\x82"},
      {"abcdefghijklmnopqrstuvwxyz", 5, 10, "\xC3\xA9\xF0\x9F\x98\x80"},
      // A checkpoint (every 8 or 12 bytes) on the odd bytes that an edit just before them
      // makes part of a sequence.
      {"yyyyyyyy\x82\xACyyyyyyyyyyyyyyyy", 8, 0, "\xE2"},
      {"yyyyyyya\x82\xACyyyyyyyyyyyyyyyy", 7, 1, "\xE2"},
      {"yyyyyyyyyyyy\x82\xACyyyyyyyyyyyyyyyy", 12, 0, "\xE2"},
      {"yyyyyyyyyya\x9F\x98\x80yyyyyyyyyyyy", 10, 1, "\xF0"},
      // And one on the bytes that an edit just after them makes a sequence of.
      {"yyyyyyy\xE2\x82yyyyyyyyyyyyyyyy", 9, 0, "\xAC"},
      {"yyyyyyyyyyy\xE2\x82yyyyyyyyyyyyyyyy", 13, 0, "\xAC"},
      {"yyyyyyy\xF0\x9F\x98yyyyyyyyyyyyyyyy", 10, 1, "\x80"},
  };
  std::mt19937 random(2);
  for (const Case& c : cases) {
    for (const std::uint64_t stride : {8u, 12u}) {
      BlockText text = built(c.before);
      CharIndex index(Encoding::utf8, stride);
      ASSERT_TRUE(agrees(index, text, random)) << c.before;
      text.replace(c.pos, c.removed, c.added);
      text.endchange();
      EXPECT_TRUE(agrees(index, text, random)) << c.before << " at " << c.pos;
    }
  }
}

// The bytes random scripts are made of: every shape of character, and one broken piece in
// `oddevery` (long well-formed stretches go a stretch at a time, others a character at a time).
std::string randombytes(std::mt19937& random, std::size_t n, unsigned oddevery = 3) {
  static const char* const good[] = {"a",        "bc ",          "\r\n",
                                     "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  static const char* const broken[] = {"\x80",     "\xE2",         "\xF0\x9F",
                                       "\xBF\xBF", "\xED\xA0\x80", "\xF4\x90"};
  std::string out;
  while (out.size() < n)
    out += random() % oddevery == 0 ? broken[random() % std::size(broken)]
                                    : good[random() % std::size(good)];
  out.resize(n);
  return out;
}

// Edits, undo and redo, changes of several replacements read between them, changes off the
// record, exchanges: after each step the index answers as a walk from the start would.
TEST(CharIndex, RandomEditScriptsMatchThePlainWalk) {
  for (const unsigned seed : {3u, 4u, 5u}) {
    std::mt19937 random(seed);
    const std::uint64_t stride = 16 + random() % 64;
    BlockText text = built(randombytes(random, 600, 2 + seed % 3 * 300));
    BlockText other = built(randombytes(random, 300));
    CharIndex index(Encoding::utf8, stride);
    for (int step = 0; step < 300; ++step) {
      const std::uint64_t size = text.size();
      const std::uint64_t pos = random() % (size + 1);
      const std::uint64_t removed = random() % 4 == 0
                                        ? random() % (size - pos + 1)
                                        : random() % std::min<std::uint64_t>(8, size - pos + 1);
      const std::string added =
          randombytes(random, random() % 3 == 0 ? random() % 200 : 4, 2 + random() % 200);
      const unsigned op = random() % 8;
      switch (op) {
      case 0:
        text.undo();
        break;
      case 1:
        text.redo();
        break;
      case 2: { // one change of two replacements, read in between
        text.replace(pos, removed, added);
        ASSERT_TRUE(agrees(index, text, random, 16)) << "step " << step << " (open change)";
        const std::uint64_t at = random() % (text.size() + 1);
        text.replace(at, random() % 5, randombytes(random, random() % 6));
        break;
      }
      case 3:
        if (random() % 4 == 0) {
          text.swap(other);
        } else {
          text.assign(randombytes(random, 100 + random() % 900, 2 + random() % 400),
                      random() % 2 == 0);
        }
        break;
      default:
        text.replace(pos, removed, added);
      }
      text.endchange();
      ASSERT_TRUE(agrees(index, text, random)) << "seed " << seed << " step " << step;
    }
  }
}

// Texts of several of the model's blocks: characters across the seams between blocks, and an
// index over the default stride, sampled.
TEST(CharIndex, LargeTextsAcrossTheModelsBlocks) {
  std::mt19937 random(6);
  BlockText text = built(randombytes(random, 400'000, 5000));
  CharIndex index(Encoding::utf8);
  ASSERT_TRUE(agrees(index, text, random, 2000));
  for (int step = 0; step < 30; ++step) {
    const std::uint64_t pos = random() % (text.size() + 1);
    const std::uint64_t len = step % 5 == 0 ? 150'000 : 3;
    text.replace(pos, std::min(len, text.size() - pos),
                 randombytes(random, step % 7 == 0 ? 200'000 : 5, 5000));
    text.endchange();
    ASSERT_TRUE(agrees(index, text, random, 100)) << "step " << step;
  }
  // A removal beyond what the record keeps: the index starts again, and is right.
  text.replace(0, engine::TextModel::kMaxRecorded + 1, "x");
  text.endchange();
  EXPECT_TRUE(agrees(index, text, random, 300));
}

// The rule the index exists for: once made, no conversion decodes from the start again; an
// edit costs the decoding of the stretch around it.
TEST(CharIndex, AnEditDecodesOnlyTheStretchAroundIt) {
  std::mt19937 random(7);
  constexpr std::uint64_t kSize = 4 << 20;
  BlockText text = built(randombytes(random, kSize, 1000));
  CharIndex index(Encoding::utf8);
  // A first question near the start reads about one stretch, not the text.
  index.unitof(text, 100);
  EXPECT_LE(index.decoded(), 2 * CharIndex::kStride);
  const std::uint64_t units = index.unitcount(text);
  const std::uint64_t built = index.decoded();
  EXPECT_GE(built, kSize - CharIndex::kStride);

  for (int k = 0; k < 20; ++k) {
    const std::uint64_t before = index.decoded();
    const std::uint64_t pos = random() % text.size();
    text.replace(pos, 1, "\xE2\x82\xAC\xF0\x9F\x98\x80");
    text.endchange();
    index.unitof(text, text.size() - 1);
    index.byteof(text, units / 3);
    index.unitof(text, pos);
    EXPECT_LE(index.decoded() - before, 6 * CharIndex::kStride) << "edit " << k;
  }
  EXPECT_LE(index.checkpoints(), 2 * (kSize / CharIndex::kStride) + 2);
  EXPECT_TRUE(agrees(index, text, random, 500));
}

} // namespace

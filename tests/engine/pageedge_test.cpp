// The block kernels read 16, 32 or 64 bytes at a time. Here every text ends exactly where an
// unmapped page begins, or begins exactly where one ends, so that a read past either end
// faults at once instead of landing unseen in the rest of a heap allocation. Two-piece texts
// sit as a gap buffer holds them: the head against the page after it, the tail against the
// page before it.
#include "engine/counting.h"
#include "engine/livecount.h"
#include "engine/replace.h"
#include "levels.h"
#include "reference.h"
#include "reference8.h"
#include "streamed.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Room for a text of up to `capacity` bytes between two inaccessible pages.
class GuardedPages {
public:
  explicit GuardedPages(std::size_t capacity)
      : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))),
        room_((capacity + page_ - 1) / page_ * page_ + page_), size_(room_ + 2 * page_) {
    void* base = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::runtime_error("mmap failed");
    base_ = static_cast<char*>(base);
    if (mprotect(base_, page_, PROT_NONE) != 0 ||
        mprotect(base_ + page_ + room_, page_, PROT_NONE) != 0)
      throw std::runtime_error("mprotect failed");
  }
  GuardedPages(const GuardedPages&) = delete;
  GuardedPages& operator=(const GuardedPages&) = delete;
  ~GuardedPages() { munmap(base_, size_); }

  // A copy of text whose last byte is the last one before the page after the room.
  std::string_view atend(std::string_view text) {
    char* start = base_ + page_ + room_ - text.size();
    std::memcpy(start, text.data(), text.size());
    return {start, text.size()};
  }
  // A copy of text whose first byte is the first one after the page before the room.
  std::string_view atstart(std::string_view text) {
    char* start = base_ + page_;
    std::memcpy(start, text.data(), text.size());
    return {start, text.size()};
  }

private:
  std::size_t page_;
  std::size_t room_;
  std::size_t size_;
  char* base_ = nullptr;
};

constexpr std::size_t kLongest = 8200;

std::vector<std::size_t> lengths() {
  std::vector<std::size_t> result;
  for (std::size_t n = 0; n <= 200; ++n)
    result.push_back(n);
  for (std::size_t edge : {256, 512, 1024, 4096, 8192})
    for (std::size_t n = edge - 1; n <= edge + 1; ++n)
      result.push_back(n);
  return result;
}

// Dense in separators, glue, line breaks and the words' letters, so that every branch of the
// kernels runs near the ends.
std::string randomtext(std::mt19937& rng, std::size_t length) {
  static const std::string kChars = "aab -'A\r\n.";
  std::string text(length, ' ');
  for (char& c : text)
    c = kChars[rng() % kChars.size()];
  return text;
}

struct Replacement {
  std::string from;
  std::string to;
};

// The words and replacements: every needle length class the kernels tell apart (one to three
// characters checked by the candidate masks alone, longer ones compared), and To in each of
// the replacement's cases (shorter, within 16 bytes, longer than 16 bytes).
const std::vector<std::string> kWords = {"a", "ab", "a-a", "a a", "aab -"};
const std::vector<Replacement> kReplacements = {{"a", ""},
                                                {"ab", "x"},
                                                {"a ", "<>"},
                                                {"aab", "<12345678901234567890>"},
                                                {std::string(18, 'a'), "<-17-characters->"}};

class PageEdge : public LevelTest {};

// Every count and replacement of the text, the text placed in each way.
void checkplacements(std::string_view text, GuardedPages& a, GuardedPages& b, GuardedPages& to) {
  const std::string owned(text);
  const std::uint64_t chars = ref::countchars(owned);
  const std::uint64_t words = ref::countwords(owned);
  for (bool end : {true, false}) {
    // One placement at a time: the two may overlap in a room that holds the text once.
    const std::string_view placed = end ? a.atend(text) : a.atstart(text);
    ASSERT_EQ(engine::countchars(placed), chars);
    ASSERT_EQ(engine::countwords(placed), words);
    for (const std::string& word : kWords)
      for (bool matchcase : {true, false})
        for (bool whole : {true, false})
          ASSERT_EQ(engine::countword(placed, word, matchcase, whole),
                    ref::countword(owned, word, matchcase, whole))
              << testing::PrintToString(word) << " " << matchcase << whole;
    for (const Replacement& r : kReplacements) {
      const std::string_view toplaced = to.atend(r.to);
      ASSERT_EQ(engine::replaceseq(placed, r.from, toplaced, false),
                ref::replaceseq(owned, r.from, r.to, false))
          << testing::PrintToString(r.from);
    }
  }

  // As a gap buffer holds it, cut in the middle and near each end.
  for (std::size_t cut : {std::size_t{0}, text.size() / 2, text.size() - text.size() / 8}) {
    const std::string_view head = a.atend(text.substr(0, cut));
    const std::string_view tail = b.atstart(text.substr(cut));
    const std::string_view pieces[] = {head, tail};
    const enginetest::Streamed fed = enginetest::stream(pieces, kWords.back(), "<>", false, true);
    ASSERT_EQ(fed.chars, chars) << cut;
    ASSERT_EQ(fed.words, words) << cut;

    engine::LiveCounter live;
    const engine::CharsWords cw = live.charswords({head, tail}, 1, nullptr);
    ASSERT_EQ(cw.chars, chars) << cut;
    ASSERT_EQ(cw.words, words) << cut;

    for (const std::string& word : kWords) {
      for (bool whole : {true, false}) {
        const std::uint64_t expected = ref::countword(owned, word, false, whole);
        ASSERT_EQ(enginetest::stream(pieces, word, "", false, whole).occurrences, expected)
            << cut << testing::PrintToString(word);
        ASSERT_EQ(live.word({head, tail}, 1, nullptr, word, false, whole), expected) << cut;
      }
    }
    for (const Replacement& r : kReplacements)
      ASSERT_EQ(enginetest::stream(pieces, r.from, r.to, true, false).replaced,
                ref::replaceseq(owned, r.from, r.to, true))
          << cut;
  }
}

TEST_P(PageEdge, EveryFunctionStaysInsideTheText) {
  GuardedPages a(kLongest), b(kLongest), to(64);
  std::mt19937 rng(11);
  for (std::size_t n : lengths()) {
    SCOPED_TRACE("length " + std::to_string(n));
    checkplacements(randomtext(rng, n), a, b, to);
    if (HasFatalFailure()) return;
  }
}

// A text that is all one match, or ends in one, reaches the replacement's copying steps right
// at the end.
TEST_P(PageEdge, MatchesRightAtTheEnds) {
  GuardedPages a(kLongest), b(kLongest), to(64);
  for (const Replacement& r : kReplacements) {
    for (std::size_t repeat : {1, 2, 3, 4, 5, 17, 63, 64, 65, 130}) {
      std::string text;
      for (std::size_t k = 0; k < repeat; ++k)
        text += r.from;
      SCOPED_TRACE(testing::PrintToString(r.from) + " x " + std::to_string(repeat));
      checkplacements(text, a, b, to);
      if (HasFatalFailure()) return;
      checkplacements("b" + text, a, b, to);
      if (HasFatalFailure()) return;
    }
  }
}

// UTF-8 text against the pages: sequences cut by the end of the text or beginning before it
// (a text that starts with continuation bytes, ends with a lead), 4-byte characters, the
// section sign, odd bytes; the gap cut inside characters too.
std::string randomutf8(std::mt19937& rng, std::size_t length) {
  static const std::string kPieces[] = {
      "a",    " ",       "-", "\r\n", "\xC3\xA9", "\xC2\xA7", "\xE6\x97\xA5", "\xF0\x9F\x98\x80",
      "\xA7", "\xE2\x82"};
  std::string text;
  while (text.size() < length + 4)
    text += kPieces[rng() % std::size(kPieces)];
  return text.substr(rng() % 4, length); // may begin and end inside a character
}

const std::vector<std::string> kWords8 = {"a", "\xC3\xA9", "\xA7", "a \xE6\x97\xA5",
                                          "\xF0\x9F\x98\x80-"};

TEST_P(PageEdge, Utf8StaysInsideTheText) {
  constexpr engine::Encoding kUtf8 = engine::Encoding::utf8;
  GuardedPages a(kLongest), b(kLongest);
  std::mt19937 rng(12);
  for (std::size_t n : lengths()) {
    SCOPED_TRACE("length " + std::to_string(n));
    const std::string text = randomutf8(rng, n);
    const std::uint64_t chars = ref8::countchars(text), words = ref8::countwords(text);
    for (bool end : {true, false}) {
      const std::string_view placed = end ? a.atend(text) : a.atstart(text);
      ASSERT_EQ(engine::countchars(placed, kUtf8), chars);
      ASSERT_EQ(engine::countwords(placed, kUtf8), words);
      ASSERT_EQ(engine::decideencoding(placed), engine::decideencoding(text));
      for (const std::string& word : kWords8) {
        for (bool whole : {true, false})
          ASSERT_EQ(engine::countword(placed, word, false, whole, kUtf8),
                    ref8::countword(text, word, false, whole))
              << testing::PrintToString(word) << whole;
        ASSERT_EQ(engine::replaceseq(placed, word, "<>", true, kUtf8),
                  ref8::replaceseq(text, word, "<>", true));
      }
    }
    for (std::size_t cut : {std::size_t{0}, n / 2, n / 2 + 1, n - n / 8}) {
      cut = std::min(cut, n);
      const std::string_view head = a.atend(std::string_view(text).substr(0, cut));
      const std::string_view tail = b.atstart(std::string_view(text).substr(cut));
      const std::string_view pieces[] = {head, tail};
      engine::LiveCounter live(kUtf8);
      const engine::CharsWords cw = live.charswords({head, tail}, 1, nullptr);
      ASSERT_EQ(cw.chars, chars) << cut;
      ASSERT_EQ(cw.words, words) << cut;
      for (const std::string& word : kWords8) {
        const enginetest::Streamed fed = enginetest::stream(pieces, word, "#", true, false, kUtf8);
        ASSERT_EQ(fed.chars, chars) << cut;
        ASSERT_EQ(fed.occurrences, ref8::countword(text, word, true, false)) << cut;
        ASSERT_EQ(fed.replaced, ref8::replaceseq(text, word, "#", true)) << cut;
        ASSERT_EQ(live.word({head, tail}, 1, nullptr, word, false, true),
                  ref8::countword(text, word, false, true))
            << cut;
      }
    }
  }
}

LEXITALLY_INSTANTIATE_LEVELS(PageEdge);

} // namespace

#pragma once
// The texts the typing benchmarks type into: an ordinary English-like text, and the shapes
// that defeat a count kept up to date from the edit's neighbourhood (one huge word, a dense run
// of the counted word, separators only, one line without breaks). Each comes with the word
// counted in it and what the user types.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace typingbench {

struct TypingText {
  const char* name;
  std::string (*make)(std::size_t size); // deterministic: the same size gives the same bytes
  std::string_view word;                 // counted in the specific-word modes
  std::string_view phrase;               // typed over and over
  char mistake;                          // typed now and then and taken back with Backspace
  bool ordinary;                         // a text people write, not a worst case
  bool oneline;                          // no line breaks: Qt's editor lays the whole text out on
                                         // every key
};

const std::vector<TypingText>& typingtexts();

// English-like text: sentences of common words (with "the" as often as in English, words that
// merely contain it, apostrophes and hyphens), lines of about 70 characters ending in CR LF, a
// blank line between paragraphs.
std::string englishtext(std::size_t size);

// What the user types: the phrase over and over, every ninth key a mistake taken back with
// Backspace (kBackspace).
inline constexpr int kBackspace = -1;
std::vector<int> keystrokes(const TypingText& text, int count);

} // namespace typingbench

namespace typingbench {

// The counters alone, without Qt: the keys typed into a gap buffer in the middle of each text,
// every keystroke's live count timed against a full count of the same two pieces, in turn.
// Prints a table; returns the number of keystrokes whose live count differed from the full
// count.
int enginetyping(const std::vector<TypingText>& texts, const std::vector<std::size_t>& sizesmb,
                 int keycount);

} // namespace typingbench

#pragma once
// The texts the typing benchmarks type into: an ordinary English-like text, and the shapes
// that defeat a count kept up to date from the edit's neighbourhood (one huge word, a dense run
// of the counted word, separators only, one line without breaks). Each comes with the word
// counted in it and what the user types. Shared by bench_typing (the window) and
// bench_live_engine (the counters alone).
#include <algorithm>
#include <array>
#include <cstddef>
#include <random>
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

// English-like text: sentences of common words (with "the" as often as in English, words that
// merely contain it, apostrophes and hyphens), lines of about 70 characters ending in CR LF, a
// blank line between paragraphs.
inline std::string englishtext(std::size_t size) {
  static constexpr std::array<std::string_view, 48> kWords = {
      "the",    "the",   "the",        "of",       "and",    "to",       "a",       "in",
      "is",     "that",  "it",         "was",      "for",    "on",       "are",     "with",
      "as",     "they",  "be",         "at",       "one",    "have",     "this",    "from",
      "there",  "theme", "other",      "then",     "them",   "weather",  "breathe", "those",
      "don't",  "it's",  "well-known", "counting", "window", "panel",    "word",    "text",
      "letter", "small", "large",      "quickly",  "under",  "although", "Paris",   "5,000"};
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<std::size_t> pick(0, kWords.size() - 1);
  std::uniform_int_distribution<int> len(6, 18);
  std::uniform_int_distribution<int> roll(0, 99);
  std::string text;
  text.reserve(size + 128);
  std::size_t linestart = 0;
  while (text.size() < size) {
    const int words = len(rng);
    for (int i = 0; i < words; ++i) {
      std::string word(kWords[pick(rng)]);
      if (i == 0 && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 32);
      if (text.size() - linestart + word.size() > 70) {
        text += "\r\n";
        linestart = text.size();
      } else if (text.size() > linestart) {
        text += ' ';
      }
      text += word;
      if (i + 1 < words && roll(rng) < 8) text += ',';
    }
    text += roll(rng) < 85 ? "." : (roll(rng) < 50 ? "?" : "!");
    if (roll(rng) < 12) {
      text += "\r\n\r\n";
      linestart = text.size();
    }
  }
  text.resize(size);
  // Do not end between CR and LF: the panel would take the lone CR as a line break.
  if (!text.empty() && text.back() == '\r') text.back() = '.';
  return text;
}

namespace detail {

inline std::string randomof(std::string_view alphabet, std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string text(size, ' ');
  for (char& c : text)
    c = alphabet[pick(rng)];
  return text;
}

// A long line of base64 without its '+' and '/' (both separators here): one word.
inline std::string onewordtext(std::size_t size) {
  return randomof("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", size, 64);
}

inline std::string densetext(std::size_t size) {
  return std::string(size, 'a');
}

// Every separator but CR and LF, in lines of 70 ending in CR LF.
inline std::string separatortext(std::size_t size) {
  std::string text = randomof(" !\"#()*+,./:;=?[\\]_{|}~\xa7\xb0", size, 27);
  for (std::size_t i = 70; i + 1 < size; i += 72) {
    text[i] = '\r';
    text[i + 1] = '\n';
  }
  return text;
}

// The English-like text with spaces for its line breaks: one line, as a minified file.
inline std::string singlelinetext(std::size_t size) {
  std::string text = englishtext(size);
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

} // namespace detail

inline const std::vector<TypingText>& typingtexts() {
  static const std::vector<TypingText> list = {
      {"English-like", englishtext, "the", "the cat sat there then the theme of the day ", 'x',
       true, false},
      {"one word (base64 without + and /)", detail::onewordtext, "xy", "QmFzZTY0xyIGxpbmUxy", 'Q',
       false, true},
      {"'aaaa...'", detail::densetext, "aa", "a", 'a', false, true},
      {"separators only", detail::separatortext, "xy", ". ,;: !?() xy #", '#', false, false},
      {"one line, no breaks", detail::singlelinetext, "the",
       "the cat sat there then the theme of the day ", 'x', false, true},
  };
  return list;
}

// What the user types: the phrase over and over, every ninth key a mistake taken back with
// Backspace (kBackspace).
inline constexpr int kBackspace = -1;
inline std::vector<int> keystrokes(const TypingText& text, int count) {
  std::vector<int> keys;
  std::size_t i = 0;
  while (static_cast<int>(keys.size()) < count) {
    if (keys.size() % 9 == 8) {
      keys.push_back(static_cast<unsigned char>(text.mistake));
      keys.push_back(kBackspace);
      continue;
    }
    keys.push_back(static_cast<unsigned char>(text.phrase[i++ % text.phrase.size()]));
  }
  keys.resize(static_cast<std::size_t>(count));
  return keys;
}

// The texts a --texts argument names: "all", "ordinary", or numbers from 1 joined by commas.
inline std::vector<TypingText> choosetexts(std::string_view which) {
  std::vector<TypingText> chosen;
  const std::vector<TypingText>& all = typingtexts();
  for (std::size_t k = 0; k < all.size(); ++k) {
    bool named = false;
    for (std::size_t at = 0; at <= which.size();) {
      const std::size_t comma = std::min(which.find(',', at), which.size());
      named = named || which.substr(at, comma - at) == std::to_string(k + 1);
      at = comma + 1;
    }
    if (which == "all" || (which == "ordinary" && all[k].ordinary) || named)
      chosen.push_back(all[k]);
  }
  return chosen;
}

} // namespace typingbench

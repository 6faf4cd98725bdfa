#pragma once
// Counting: characters, words, and the occurrences of one word, over 8-bit (Windows-1252) text
// or UTF-8 text. In UTF-8 the same algorithms run over characters instead of bytes (see
// engine/encoding.h for what a character is): the separators and glue are the same
// characters at their Unicode code points, and every other character is a letter.
#include "engine/encoding.h"
#include "engine/textmodel.h" // SplitText

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Class letter of a character: 'w' separator, 'g' glue (apostrophe, hyphen), 'l' letter.
char charclass(unsigned char c);

// Characters that are neither CR nor LF.
std::uint64_t countchars(std::string_view text);
std::uint64_t countchars(std::string_view text, Encoding encoding);

// Maximal runs of non-separators; a lone apostrophe or hyphen followed by a separator is not
// a word.
std::uint64_t countwords(std::string_view text);
std::uint64_t countwords(std::string_view text, Encoding encoding);

// Occurrences of word by the skipping substring scan (or whole words when wholewords is set).
std::uint64_t countword(std::string_view text, std::string_view word, bool matchcase,
                        bool wholewords);
std::uint64_t countword(std::string_view text, std::string_view word, bool matchcase,
                        bool wholewords, Encoding encoding);

// The same counts of a text held in pieces (a panel's text as it lies), without joining them:
// exactly what the functions above give on the pieces one after the other, wherever the cuts
// fall (inside a UTF-8 character, between CR and LF).
std::uint64_t countchars(SplitText text);
std::uint64_t countchars(SplitText text, Encoding encoding);
std::uint64_t countwords(SplitText text);
std::uint64_t countwords(SplitText text, Encoding encoding);
std::uint64_t countword(SplitText text, std::string_view word, bool matchcase, bool wholewords);
std::uint64_t countword(SplitText text, std::string_view word, bool matchcase, bool wholewords,
                        Encoding encoding);

// Words of the text equal to word.
std::uint64_t countwholeword(std::string_view text, std::string_view word, bool matchcase);
std::uint64_t countwholeword(std::string_view text, std::string_view word, bool matchcase,
                             Encoding encoding);

// The same counts over a text that arrives in pieces: feeding the pieces in order gives
// exactly what the whole-text functions give on their concatenation, wherever the cuts fall.
class CharWordCounter {
public:
  explicit CharWordCounter(Encoding encoding = Encoding::windows1252) : encoding_(encoding) {}
  void feed(std::string_view chunk);
  std::uint64_t chars() const;
  std::uint64_t words() const;

private:
  void feed8(std::string_view chunk);
  // Counts p[0, n), which ends where no later byte can change it, into the counts.
  void run8(std::string_view text);

  Encoding encoding_;
  // UTF-8: the last bytes fed when they may still begin a well-formed sequence with what comes
  // next (at most 3); counted as they are if nothing follows.
  std::string pending_;
  std::string seam_;
  std::uint64_t chars_ = 0;
  std::uint64_t starts_ = 0; // word starts seen
  std::uint64_t lonely_ = 0; // lone glue characters followed by a separator
  // The last two characters fed: separator or glue (before the first, the start of the text
  // counts as a separator).
  bool sep1_ = true;
  bool sep2_ = true;
  bool glue1_ = false;
};

class WordOccurrenceCounter {
public:
  WordOccurrenceCounter(std::string_view word, bool matchcase, bool wholewords,
                        Encoding encoding = Encoding::windows1252);
  void feed(std::string_view chunk);
  // The count for everything fed; call once, after the last piece.
  std::uint64_t finish();

  // Where the substring scan stands (positions count from the first character fed): every
  // start before place has been compared, count matches found, the last at lastmatch
  // (UINT64_MAX when none), and the next start compared is next (at or after place). A scan
  // begun afresh at next, on the same text from there, goes on exactly as this one would. The
  // count leaves out the rule for a one-character word at the end, which finish applies.
  struct Progress {
    std::uint64_t place = 0;
    std::uint64_t next = 0;
    std::uint64_t count = 0;
    std::uint64_t lastmatch = UINT64_MAX;
  };
  Progress progress() const;
  // Compares the starts that still wait for the bytes after them (UTF-8 only) as if the text
  // ended here, so that progress() covers everything fed; nothing may be fed after it.
  void settle();

private:
  void feed8(std::string_view chunk);
  std::uint64_t finish8();
  // UTF-8: the starts [from, to) of p[0, n), whose first byte is at position at; textstart and
  // textend tell whether p begins and ends the text.
  void run8(std::string_view p, std::uint64_t at, std::uint64_t from, std::uint64_t to,
            bool textend);

  Encoding encoding_;
  std::string word_; // case-folded when !matchcase_
  bool matchcase_;
  bool wholewords_;
  std::uint64_t count_ = 0;
  std::uint64_t length_ = 0; // characters fed so far
  // The last characters fed whose starts cannot be decided yet (the word's length less one
  // for the substring scan, the word's length for whole words), and whether the character
  // before them is a separator or the start of the text.
  std::string tail_;
  bool tailprevsep_ = true;
  std::string seam_; // the tail joined to the beginning of the next piece
  // substring scan
  std::uint64_t next_ = 0; // first position the scan may still compare
  std::uint64_t lastmatch_ = UINT64_MAX;
  // UTF-8: the last bytes fed, from a few before the first start not compared yet
  // (decided_), beginning at position bufstart_.
  std::string buf_;
  std::uint64_t bufstart_ = 0;
  std::uint64_t decided_ = 0;
};

// ASCII-only case folding (A-Z to a-z), the fold every case-insensitive comparison uses.
inline unsigned char foldcase(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}
std::string foldcase(std::string_view text);

} // namespace engine

#pragma once
// Sequence replacement: every occurrence of From, left to right and not overlapping, by To.
#include "engine/blocktext.h"
#include "engine/encoding.h"
#include "engine/textmodel.h" // SplitText

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// matchcase false folds only A-Z for the comparison; copied text keeps its case.
// An empty From leaves the text unchanged.
std::string replaceseq(std::string_view text, std::string_view from, std::string_view to,
                       bool matchcase);
// The same, written into out (cleared first) so that a caller can reuse its buffer.
void replaceseq(std::string_view text, std::string_view from, std::string_view to, bool matchcase,
                std::string& out);
// In UTF-8 text From and To are character sequences: a match never starts or ends inside a
// character, and odd bytes stay as they are.
std::string replaceseq(std::string_view text, std::string_view from, std::string_view to,
                       bool matchcase, Encoding encoding);
void replaceseq(std::string_view text, std::string_view from, std::string_view to, bool matchcase,
                Encoding encoding, std::string& out);

// The same over a text held in pieces (a panel's text as it lies), without joining them: out
// (cleared first, its memory reused) receives what replaceseq gives on the pieces one after
// the other.
void replaceseq(SplitText text, std::string_view from, std::string_view to, bool matchcase,
                std::string& out);

// Replace All in a panel: the panel's new text, or nothing when it holds no occurrence of From
// (an empty From has none), so that the panel stays as it is. Looking first costs a read up to
// the first occurrence and spares the copy of a text that holds none.
std::optional<std::string> replaceall(SplitText text, std::string_view from, std::string_view to,
                                      bool matchcase);

// Convert and Replace All in a panel of any size: the replacement written straight into a
// panel model, a slice at a time, with its line ends made CR LF on the way (a To may hold a
// lone CR or LF). The text is never held in one piece and the model's blocks are written once:
// a gigabyte costs one pass and one gigabyte of fresh memory, not three.
BlockText replacedmodel(SplitText text, std::string_view from, std::string_view to, bool matchcase,
                        Encoding encoding = Encoding::windows1252);
// The same for Replace All: nothing when the text holds no occurrence of From.
std::optional<BlockText> replaceallmodel(SplitText text, std::string_view from, std::string_view to,
                                         bool matchcase, Encoding encoding = Encoding::windows1252);

// The same over a text that arrives in pieces; the output appended piece by piece, followed
// by finish(), equals replaceseq() of the whole text.
class SequenceReplacer {
public:
  SequenceReplacer(std::string_view from, std::string_view to, bool matchcase,
                   Encoding encoding = Encoding::windows1252);
  void feed(std::string_view chunk, std::string& out);
  void finish(std::string& out);

private:
  void feed8(std::string_view chunk, std::string& out);

  Encoding encoding_;
  std::size_t context_ = 0; // UTF-8: the first bytes of pending_ are out already
  std::string from_;        // folded when !matchcase_
  std::string to_;
  bool matchcase_;
  std::string pending_; // characters that may still begin a match
  std::string seam_;    // pending_ joined to the beginning of the next piece
};

} // namespace engine

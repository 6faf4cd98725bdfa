#pragma once
// The text of a panel as the program holds it (issue 16): bytes in blocks, so that an edit
// costs what the edit and one block cost, wherever it lands and however large the text is; a
// line index kept with the blocks; the record of the change that led to the current version,
// which the live counters read; and the undo history.
//
// Lines: a line ends at an LF byte, which belongs to it (with the CR before it, the panel's
// line break); the last line has no break. A text of n LF bytes has n + 1 lines.
#include "engine/textmodel.h" // TextEdit

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class BlockText {
public:
  BlockText();
  ~BlockText();
  BlockText(BlockText&&) noexcept;
  BlockText& operator=(BlockText&&) noexcept;
  BlockText(const BlockText&) = delete;
  BlockText& operator=(const BlockText&) = delete;

  std::uint64_t size() const;

  // The line index.
  std::uint64_t linecount() const;
  // The offset of the first byte of line `line` (0-based; linecount() - 1 at most).
  std::uint64_t linestart(std::uint64_t line) const;
  // The line that holds the byte at offset (an LF is in the line it ends); size() is in the
  // last line.
  std::uint64_t lineof(std::uint64_t offset) const;

  // Reading.
  unsigned char at(std::uint64_t pos) const;
  // Appends the bytes [pos, pos + len) to out.
  void copy(std::uint64_t pos, std::uint64_t len, std::string& out) const;
  // The text as it lies, in order, without a copy: no empty view. Valid until the next change.
  std::vector<std::string_view> blocks() const;
  // The same, cut to the range [pos, pos + len).
  std::vector<std::string_view> blocks(std::uint64_t pos, std::uint64_t len) const;

  // Editing. Replaces the bytes [pos, pos + removed) by added (which must not point into the
  // model). Every replacement goes into the undo history; see the step rules below.
  void replace(std::uint64_t pos, std::uint64_t removed, std::string_view added);
  // The whole text replaced; one undo step unless `record` is false, which also drops the
  // history (the text is not lost: an exchange moves it to another panel).
  void assign(std::string_view text, bool record = true);
  // The whole text replaced by `text`'s (its history is dropped), its blocks taken as they are:
  // costs nothing, whatever the size. Recorded, the old text's blocks become one undo step as
  // they are, again without a copy; otherwise the history goes. The change is not on record
  // (lastedit().serial lags serial()): a reader recounts.
  void take(BlockText text, bool record = true);
  // Exchanges the whole contents (text, index, history, record) with another model: costs
  // nothing. Both models' serials go up by one, and the change is recorded as not on record
  // (lastedit().serial lags serial()).
  void swap(BlockText& other);

  // Builds a model from bytes that arrive in parts (a file read a buffer at a time) without
  // holding them twice: every part is written straight into the blocks and indexed in the
  // same pass. The parts are taken as they are (no line-end conversion).
  class Builder {
  public:
    Builder();
    ~Builder();
    // Room to read the next bytes into (at least minimum bytes), then filled(n) with how many
    // went in.
    std::span<char> room(std::size_t minimum = 1);
    void filled(std::size_t n);
    void append(std::string_view bytes);
    // The finished text; the builder is empty afterwards. No undo step.
    BlockText finish();

  private:
    struct State;
    std::unique_ptr<State> s_;
  };

  // The change record, as engine::TextModel keeps it: one change is everything between two
  // endchange() calls, one step of the serial and one record. A change that removed more than
  // TextModel::kMaxRecorded bytes is not on record.
  std::uint64_t serial() const;
  const TextEdit& lastedit() const;
  bool endchange(); // true when the text changed since the last call
  // Whether a change is open (a replacement since the last endchange()): a reader that keeps
  // something of the text (engine/charindex.h) knows the text may still change under the same
  // serial.
  bool changing() const;

  // Undo steps. Replacements between beginstep() and endstep() are one step (nesting counts);
  // outside, each replace() is a step of its own, except that typing merges: a replacement
  // made with merge() in force that removes nothing and inserts right after the previous
  // merged insertion (or removes the character right before/after a merged deletion) joins
  // the previous step. Any other edit, an undo, or a call of breakmerge() ends the merging.
  void beginstep();
  void endstep();
  void setmerge(bool merging); // the editor turns this on around typed characters
  void breakmerge();
  bool canundo() const;
  bool canredo() const;
  // Undoes or redoes one step; returns the range the step's text now occupies (to select or
  // put the caret after: pos and length of the text the step put back), or nothing when there
  // is no step.
  struct Range {
    std::uint64_t pos = 0;
    std::uint64_t length = 0;
  };
  std::optional<Range> undo();
  std::optional<Range> redo();
  void clearundo();

  // The memory the model holds: blocks, index and history, in bytes.
  std::size_t footprint() const;
  std::size_t historybytes() const;

private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

} // namespace engine

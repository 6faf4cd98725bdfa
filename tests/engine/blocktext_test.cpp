#include "engine/blocktext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::BlockText;
using engine::TextEdit;
using engine::TextModel;

constexpr std::size_t kBlock = 64 * 1024; // the blocks' target size: edits of sizes around it

std::string whole(const BlockText& text) {
  std::string out;
  for (std::string_view v : text.blocks()) {
    EXPECT_FALSE(v.empty());
    out.append(v);
  }
  return out;
}

BlockText built(std::string_view bytes) {
  BlockText::Builder builder;
  builder.append(bytes);
  return builder.finish();
}

// Whether a record leads from the text before the change to the text after it.
bool leadsto(const std::string& before, const TextEdit& edit, const std::string& after) {
  if (edit.pos > before.size() || edit.removed.size() > before.size() - edit.pos) return false;
  if (before.compare(edit.pos, edit.removed.size(), edit.removed) != 0) return false;
  if (edit.added > after.size() - std::min(edit.pos, after.size())) return false;
  return before.substr(0, edit.pos) + after.substr(edit.pos, edit.added) +
             before.substr(edit.pos + edit.removed.size()) ==
         after;
}

// The text, its line index at every line (or a sample of lines and offsets of a long text)
// and its reading functions, against the plain string.
::testing::AssertionResult matches(const BlockText& text, const std::string& plain,
                                   std::mt19937& random) {
  if (text.size() != plain.size())
    return ::testing::AssertionFailure() << "size " << text.size() << " for " << plain.size();
  if (whole(text) != plain) return ::testing::AssertionFailure() << "the text differs";
  std::vector<std::uint64_t> starts{0};
  for (std::size_t i = plain.find('\n'); i != std::string::npos; i = plain.find('\n', i + 1))
    starts.push_back(i + 1);
  if (text.linecount() != starts.size())
    return ::testing::AssertionFailure()
           << "linecount " << text.linecount() << " for " << starts.size();
  const std::size_t every = std::max<std::size_t>(1, starts.size() / 64);
  for (std::size_t line = 0; line < starts.size(); line += 1 + random() % every) {
    if (text.linestart(line) != starts[line])
      return ::testing::AssertionFailure()
             << "linestart(" << line << ") " << text.linestart(line) << " for " << starts[line];
  }
  if (text.linestart(starts.size() - 1) != starts.back())
    return ::testing::AssertionFailure() << "linestart of the last line";
  for (int k = 0; k < 64; ++k) {
    const std::uint64_t offset = k == 0 ? plain.size() : random() % (plain.size() + 1);
    const std::uint64_t line =
        std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1;
    if (text.lineof(offset) != line)
      return ::testing::AssertionFailure()
             << "lineof(" << offset << ") " << text.lineof(offset) << " for " << line;
    if (offset < plain.size() && text.at(offset) != static_cast<unsigned char>(plain[offset]))
      return ::testing::AssertionFailure() << "at(" << offset << ")";
  }
  const std::uint64_t pos = random() % (plain.size() + 1);
  const std::uint64_t len = random() % (plain.size() - pos + 1);
  std::string part;
  for (std::string_view v : text.blocks(pos, len)) {
    if (v.empty()) return ::testing::AssertionFailure() << "an empty view";
    part.append(v);
  }
  std::string copied = "x";
  text.copy(pos, len, copied);
  if (part != plain.substr(pos, len) || copied != "x" + part)
    return ::testing::AssertionFailure() << "blocks/copy of " << pos << " +" << len;
  return ::testing::AssertionSuccess();
}

// Random edit scripts: typing runs around a wandering caret (merged into undo steps), single
// inserts, deletions and replacements anywhere, edits the size of a block or two, whole new
// texts, two edits announced as one change, undo and redo. After every step the text, its
// index and the change record are checked against a plain string; undo must lead back through
// the texts the edits went through (the step an undo reverts may hold several edits), redo
// exactly forward again, and undoing everything gives the first text.
TEST(BlockText, RandomEditScriptsMatchAPlainString) {
  struct Case {
    const char* name;
    std::size_t size;
    int steps;
  };
  const Case cases[] = {
      {"empty", 0, 2000}, {"small", 300, 2000}, {"several blocks", 5 * kBlock, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(20261217);
    auto pick = [&](std::size_t n) { return n ? random() % n : 0; };
    const std::string alphabet = "ab \r\n\r\n\r\n\xA0z\n\r";
    auto word = [&](std::size_t n) {
      std::string s;
      for (std::size_t i = 0; i < n; ++i)
        s += alphabet[pick(alphabet.size())];
      return s;
    };
    const std::size_t sizes[] = {kBlock - 1, kBlock,         kBlock + 1,    2 * kBlock - 1,
                                 2 * kBlock, 2 * kBlock + 1, 3 * kBlock + 7};

    const std::string first = word(c.size);
    std::string plain = first;
    BlockText text = built(plain);
    ASSERT_TRUE(matches(text, plain, random));
    // The texts (by their hashes) before the edits that can be undone, and after those undone.
    const std::hash<std::string> hash;
    std::vector<std::size_t> past, future;
    std::size_t caret = plain.size() / 2;
    for (int step = 0; step < c.steps; ++step) {
      SCOPED_TRACE(step);
      const std::string before = plain;
      const std::uint64_t serial = text.serial();
      std::size_t largest = 0;
      bool user = true;    // an edit of the user's (not undo or redo)
      bool edited = false; // one that changed something, if only for a while
      auto edit = [&](std::size_t pos, std::size_t removed, const std::string& added) {
        removed = std::min(removed, plain.size() - pos);
        edited = edited || plain.compare(pos, removed, added) != 0;
        text.replace(pos, removed, added);
        plain.replace(pos, removed, added);
        largest = std::max(largest, removed);
      };
      const std::size_t action = pick(24);
      if (action < 10) { // typing or Backspace/Delete at the caret
        if (pick(6) == 0) {
          caret = pick(plain.size() + 1);
          text.breakmerge();
        }
        caret = std::min(caret, plain.size());
        text.setmerge(true);
        const std::size_t how = pick(4);
        if (how < 2) {
          const std::string key = pick(8) ? word(1) : "\r\n";
          edit(caret, 0, key);
          caret += key.size();
        } else if (how == 2 && caret > 0) {
          const std::size_t n = caret >= 2 && plain.compare(caret - 2, 2, "\r\n") == 0 ? 2 : 1;
          edit(caret - n, n, "");
          caret -= n;
        } else if (caret < plain.size()) {
          edit(caret, plain.compare(caret, 2, "\r\n") == 0 ? 2 : 1, "");
        }
        text.setmerge(false);
      } else if (action < 14) {
        const std::size_t pos = pick(plain.size() + 1);
        edit(pos, pick(6), word(pick(6)));
      } else if (action < 16) { // the size of a block or two, added, removed or both
        const std::size_t pos = pick(plain.size() + 1);
        const std::size_t n = sizes[pick(std::size(sizes))];
        // Removals keep the text from growing without end.
        const std::size_t kind = plain.size() > c.size + 3 * kBlock ? 0 : pick(3);
        edit(pos, kind == 1 ? 0 : n, kind == 0 ? "" : word(kind == 2 ? pick(n) : n));
      } else if (action < 17) { // a new text sharing its ends with the old one
        const std::size_t pos = pick(plain.size() + 1);
        const std::size_t removed = pick(plain.size() - pos + 1);
        std::string next = plain;
        next.replace(pos, removed, word(pick(300)));
        largest = removed;
        edited = next != plain;
        text.assign(next);
        plain = next;
      } else if (action < 18) { // two edits as one change and one undo step
        text.beginstep();
        edit(pick(plain.size() + 1), pick(4), word(pick(4)));
        edit(pick(plain.size() + 1), pick(4), word(pick(4)));
        text.endstep();
      } else if (action < 21) {
        user = false;
        const auto range = text.undo();
        ASSERT_EQ(range.has_value(), !past.empty());
        if (range) {
          plain = whole(text);
          // The step may have held several of the texts before; it leads back to one of them.
          const auto back = std::find(past.rbegin(), past.rend(), hash(plain));
          ASSERT_NE(back, past.rend()) << "undo led to a text the edits never went through";
          past.erase(back.base() - 1, past.end());
          future.push_back(hash(before));
          ASSERT_LE(range->pos + range->length, plain.size());
        }
        caret = range ? range->pos + range->length : caret;
      } else {
        user = false;
        const auto range = text.redo();
        ASSERT_EQ(range.has_value(), !future.empty());
        if (range) {
          plain = whole(text);
          ASSERT_EQ(hash(plain), future.back()) << "redo did not lead to the text undone";
          future.pop_back();
          past.push_back(hash(before));
          ASSERT_LE(range->pos + range->length, plain.size());
          caret = range->pos + range->length;
        }
      }

      ASSERT_TRUE(matches(text, plain, random));
      const bool changed = plain != before;
      if (user && edited) {
        past.push_back(hash(before));
        future.clear();
      }
      ASSERT_EQ(text.canundo(), !past.empty());
      ASSERT_EQ(text.canredo(), !future.empty());
      // Two edits that take each other back are still a change (and an undo step).
      if (!changed && action >= 17) {
        text.endchange();
        continue;
      }
      ASSERT_EQ(text.endchange(), changed);
      ASSERT_EQ(text.serial(), serial + (changed ? 1 : 0));
      if (!changed) continue;
      if (text.lastedit().serial != text.serial()) {
        ASSERT_GT(std::max(largest, before.size()), TextModel::kMaxRecorded);
        continue;
      }
      ASSERT_TRUE(leadsto(before, text.lastedit(), plain));
    }
    // Undoing everything gives the first text back; redoing everything the newest.
    const std::size_t last = future.empty() ? hash(plain) : future.front();
    while (text.undo()) {
    }
    EXPECT_TRUE(matches(text, first, random));
    while (text.redo()) {
    }
    EXPECT_EQ(hash(whole(text)), last);
  }
}

// A built model taken whole (Convert and Replace All of a large panel): the old text's blocks
// are the undo step, with edits before and after it in the history; the line index holds after
// every exchange; the change is never on record, so live counters recount.
TEST(BlockText, TakesAModelWholeWithItsOldTextAsOneUndoStep) {
  std::mt19937 random(17);
  const std::string first = std::string(3 * kBlock, 'a') + "\r\nend";
  const std::string taken = "one\r\ntwo\r\n" + std::string(2 * kBlock + 5, 'b');
  BlockText text = built(first);
  text.replace(0, 0, "x"); // an edit before: its own step
  std::string plain = "x" + first;
  const std::uint64_t serial = text.serial();
  text.endchange();
  text.take(built(taken));
  EXPECT_EQ(text.serial(), serial + 1);
  EXPECT_TRUE(text.endchange());
  EXPECT_NE(text.lastedit().serial, text.serial()) << "a whole text is not on record";
  ASSERT_TRUE(matches(text, taken, random));
  EXPECT_GE(text.historybytes(), plain.size()) << "the old text's blocks are the step";
  text.replace(3, 0, "!"); // and an edit after it
  ASSERT_TRUE(matches(text, "one!\r\ntwo\r\n" + std::string(2 * kBlock + 5, 'b'), random));

  text.undo();
  ASSERT_TRUE(matches(text, taken, random));
  const auto back = text.undo();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->pos, 0u);
  EXPECT_EQ(back->length, plain.size());
  ASSERT_TRUE(matches(text, plain, random));
  text.undo();
  ASSERT_TRUE(matches(text, first, random));
  EXPECT_FALSE(text.canundo());
  text.redo();
  text.redo();
  ASSERT_TRUE(matches(text, taken, random));
  EXPECT_TRUE(text.canredo());

  // Not recorded: the history goes with the old text.
  text.take(built("new"), false);
  ASSERT_TRUE(matches(text, "new", random));
  EXPECT_FALSE(text.canundo());
  EXPECT_FALSE(text.canredo());
  EXPECT_EQ(text.historybytes(), 0u);

  // Inside an open group the taken text is a step of its own; the group's later edits another.
  text.beginstep();
  text.replace(0, 0, "1");
  text.take(built("whole"));
  text.replace(0, 0, "2");
  text.endstep();
  text.undo();
  ASSERT_TRUE(matches(text, "whole", random));
  text.undo();
  ASSERT_TRUE(matches(text, "1new", random));
}

// The memory the system has to give, from /proc/meminfo; 0 when it does not say.
std::uint64_t availablememory() {
  std::ifstream info("/proc/meminfo");
  std::string key, unit;
  std::uint64_t kib = 0;
  while (info >> key >> kib >> unit)
    if (key == "MemAvailable:") return kib * 1024;
  return 0;
}

// Offsets past 4 GiB, where an offset or a line number kept in 32 bits would wrap: a text of
// 4.5 GiB in lines of 64 bytes, read, edited and undone there.
TEST(BlockText, OffsetsPastFourGibibytes) {
  constexpr std::uint64_t kSize = std::uint64_t{9} << 29;
  constexpr std::uint64_t kLine = 64;
  if (availablememory() < 2 * kSize)
    GTEST_SKIP() << "a text of 4.5 GiB needs 9 GiB of available memory, the system has "
                 << (availablememory() >> 20) << " MiB";
  std::string part;
  while (part.size() < (std::size_t{1} << 20))
    part += std::string(kLine - 1, 'x') + '\n';
  BlockText text;
  {
    BlockText::Builder builder;
    for (std::uint64_t done = 0; done < kSize; done += part.size())
      builder.append(part);
    text = builder.finish();
  }
  ASSERT_EQ(text.size(), kSize);
  EXPECT_EQ(text.linecount(), kSize / kLine + 1);

  const std::uint64_t far = (std::uint64_t{1} << 32) + 10 * kLine; // a line's start
  const std::uint64_t line = far / kLine;
  EXPECT_EQ(text.lineof(far), line);
  EXPECT_EQ(text.lineof(far - 1), line - 1);
  EXPECT_EQ(text.linestart(line), far);
  EXPECT_EQ(text.linestart(text.linecount() - 1), kSize);

  text.replace(far, 1, "ABC");
  ASSERT_TRUE(text.endchange());
  EXPECT_EQ(text.lastedit().pos, far);
  EXPECT_EQ(text.size(), kSize + 2);
  std::string got;
  text.copy(far - 1, 5, got);
  EXPECT_EQ(got, "\nABCx");
  EXPECT_EQ(text.linestart(line + 1), far + kLine + 2);
  EXPECT_EQ(text.lineof(text.size()), text.linecount() - 1);
  EXPECT_EQ(text.lineof(text.size() - 1), text.linecount() - 2); // the last LF ends its line
  const std::vector<std::string_view> views = text.blocks(far, 3);
  std::string joined;
  for (const std::string_view v : views)
    joined += v;
  EXPECT_EQ(joined, "ABC");

  const auto back = text.undo();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->pos, far);
  EXPECT_EQ(text.size(), kSize);
  got.clear();
  text.copy(far - 1, 3, got);
  EXPECT_EQ(got, "\nxx");
  EXPECT_EQ(text.linestart(line + 1), far + kLine);
}

} // namespace

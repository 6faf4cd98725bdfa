#include "engine/textmodel.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using engine::TextEdit;
using engine::TextModel;

std::string joined(const engine::SplitText& text) {
  std::string whole;
  text.copy(0, text.size(), whole);
  return whole;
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

// The few bytes of a record of a small change, beside the text's buffer.
constexpr std::size_t kRecordBytes = 64;

// A model holding text as a panel hands it over: in a buffer with room for typing.
TextModel modelof(const std::string& text) {
  std::string buf;
  buf.reserve(TextModel::capacityfor(text.size()));
  buf.append(text);
  TextModel model;
  model.assign(std::move(buf));
  model.endchange();
  return model;
}

struct RecordCase {
  const char* name;
  std::string text;
  std::size_t pos, removed;
  std::string added;
  bool changed;
  TextEdit record; // serial not compared
};

TEST(TextModel, ARecordNamesOnlyTheCharactersThatDiffer) {
  const RecordCase cases[] = {
      {"common ends trimmed", "hello", 0, 5, "help!", true, {3, "lo", 2}},
      {"same characters", "abc", 1, 1, "b", false, {}},
      {"one of a run removed", "aaaa", 1, 2, "a", true, {2, "a", 0}},
      {"typing into an empty text", "", 0, 0, "x", true, {0, "", 1}},
      {"typing at the end", "ab", 2, 0, "\r\n", true, {2, "", 2}},
      {"a break removed", "a\r\nb", 1, 2, "", true, {1, "\r\n", 0}},
      {"nothing for nothing", "abc", 3, 0, "", false, {}},
  };
  for (const RecordCase& c : cases) {
    TextModel model = modelof(c.text);
    const std::uint64_t serial = model.serial();
    model.replace(c.pos, c.removed, c.added);
    std::string after = c.text;
    after.replace(c.pos, c.removed, c.added);
    EXPECT_EQ(joined(model.pieces()), after) << c.name;
    EXPECT_EQ(model.endchange(), c.changed) << c.name;
    EXPECT_EQ(model.serial(), serial + (c.changed ? 1 : 0)) << c.name;
    if (!c.changed) continue;
    EXPECT_EQ(model.lastedit().pos, c.record.pos) << c.name;
    EXPECT_EQ(model.lastedit().removed, c.record.removed) << c.name;
    EXPECT_EQ(model.lastedit().added, c.record.added) << c.name;
    EXPECT_EQ(model.lastedit().serial, model.serial()) << c.name;
  }

  // A whole new text is recorded the same way.
  TextModel model = modelof("hello there world");
  model.assign("hello world");
  EXPECT_TRUE(model.endchange());
  EXPECT_EQ(model.lastedit().pos, 6u);
  EXPECT_EQ(model.lastedit().removed, "there ");
  EXPECT_EQ(model.lastedit().added, 0u);
  model.assign("hello world");
  EXPECT_FALSE(model.endchange());
  EXPECT_EQ(model.text(), "hello world");
}

struct Step {
  std::size_t pos, removed;
  std::string added;
};
struct MergeCase {
  const char* name;
  std::string text;
  Step first, second;
  TextEdit record;
};

// An editor may report one edit as two changes (Qt's setPlainText removes everything, then
// inserts): announced together, they are one step of the serial and one record.
TEST(TextModel, ChangesAnnouncedTogetherAreOneRecord) {
  const MergeCase cases[] = {
      {"remove all, then insert all", "abc", {0, 3, ""}, {0, 0, "abd"}, {0, "abc", 3}},
      {"second after the first",
       "hello world",
       {0, 5, "HELLO"},
       {6, 5, "there"},
       {0, "hello world", 11}},
      {"second before the first",
       "hello world",
       {6, 5, "there"},
       {0, 1, "J"},
       {0, "hello world", 11}},
      {"second inside what the first put in", "ab", {1, 0, "xyz"}, {2, 1, "Q"}, {1, "", 3}},
      {"second overlapping both sides", "0123456789", {3, 2, "ab"}, {2, 4, "Z"}, {2, "2345", 1}},
      {"second takes back the first", "abc", {1, 0, "XY"}, {1, 2, ""}, {1, "", 0}},
  };
  for (const MergeCase& c : cases) {
    TextModel model = modelof(c.text);
    const std::uint64_t serial = model.serial();
    std::string after = c.text;
    model.replace(c.first.pos, c.first.removed, c.first.added);
    after.replace(c.first.pos, c.first.removed, c.first.added);
    model.replace(c.second.pos, c.second.removed, c.second.added);
    after.replace(c.second.pos, c.second.removed, c.second.added);
    EXPECT_EQ(model.text(), after) << c.name;
    EXPECT_TRUE(model.endchange()) << c.name;
    EXPECT_EQ(model.serial(), serial + 1) << c.name;
    const TextEdit& edit = model.lastedit();
    EXPECT_EQ(edit.serial, model.serial()) << c.name;
    EXPECT_EQ(edit.pos, c.record.pos) << c.name;
    EXPECT_EQ(edit.removed, c.record.removed) << c.name;
    EXPECT_EQ(edit.added, c.record.added) << c.name;
    EXPECT_TRUE(leadsto(c.text, edit, after)) << c.name;
  }
}

// Random edits against a plain std::string: typing and deleting around a wandering cursor,
// large replacements, whole new texts, two changes announced together, and reads of the
// whole text in between (each moves the gap to the end). The second text starts above 1 MiB,
// where the room kept for typing grows with the text, and its large edits outgrow that room.
TEST(TextModel, RandomEditsMatchAPlainString) {
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t large; // the size of a large replacement
    int steps;
  };
  const Case cases[] = {{"small", 40, 300, 4000}, {"over 1 MiB", (1u << 20) + 3, 200000, 400}};
  for (const Case& c : cases) {
    std::mt19937 random(20240613);
    auto pick = [&](std::size_t n) { return n ? random() % n : 0; };
    const std::string alphabet = "ab \r\n\r\n\xA0z";
    auto word = [&](std::size_t n) {
      std::string s;
      for (std::size_t i = 0; i < n; ++i)
        s += alphabet[pick(alphabet.size())];
      return s;
    };

    std::string plain = word(c.size);
    TextModel model = modelof(plain);
    std::size_t cursor = plain.size() / 2;
    int offrecord = 0;
    for (int step = 0; step < c.steps; ++step) {
      const std::string before = plain;
      const std::uint64_t serial = model.serial();
      std::size_t largestremoval = 0;
      auto edit = [&](std::size_t pos, std::size_t removed, const std::string& added) {
        removed = std::min(removed, plain.size() - pos);
        model.replace(pos, removed, added);
        plain.replace(pos, removed, added);
        largestremoval = std::max(largestremoval, removed);
      };
      const std::size_t action = pick(20);
      if (action < 12) { // typing or deleting near the cursor
        if (pick(8) == 0) cursor = pick(plain.size() + 1);
        cursor = std::min(cursor + pick(3), plain.size());
        const std::size_t added = pick(3);
        edit(cursor, pick(3), word(added));
        cursor += added;
      } else if (action < 14) {
        const std::size_t pos = pick(plain.size() + 1);
        edit(pos, pick(c.large), word(pick(c.large)));
      } else if (action < 16) {
        const std::string& whole = model.text();
        ASSERT_EQ(whole, plain) << c.name << " step " << step;
        const engine::SplitText pieces = model.pieces();
        ASSERT_EQ(whole.data(), pieces.pieces()[0].data());
        ASSERT_TRUE(pieces.pieces()[1].empty());
      } else if (action < 17) { // a new text sharing its ends with the old one
        const std::size_t pos = pick(plain.size() + 1);
        const std::size_t removed = pick(plain.size() - pos + 1);
        std::string next = plain;
        next.replace(pos, removed, word(pick(c.large)));
        largestremoval = removed;
        model.assign(next);
        plain = next;
      } else { // two changes announced as one
        edit(pick(plain.size() + 1), pick(4), word(pick(4)));
        edit(pick(plain.size() + 1), pick(4), word(pick(4)));
      }

      const bool changed = plain != before;
      ASSERT_EQ(joined(model.pieces()), plain) << c.name << " step " << step;
      ASSERT_EQ(model.size(), plain.size());
      // A change that took back a change announced with it still counts as a change.
      if (!changed && action >= 17) {
        model.endchange();
        continue;
      }
      ASSERT_EQ(model.endchange(), changed) << c.name << " step " << step;
      ASSERT_EQ(model.serial(), serial + (changed ? 1 : 0)) << c.name << " step " << step;
      if (!changed) continue;
      if (model.lastedit().serial != model.serial()) {
        ASSERT_GT(largestremoval, TextModel::kMaxRecorded) << c.name << " step " << step;
        ++offrecord;
        continue;
      }
      ASSERT_TRUE(leadsto(before, model.lastedit(), plain)) << c.name << " step " << step;
      if (action < 14) {
        // The gap stays behind the new characters, where typing goes on.
        const TextEdit& last = model.lastedit();
        const engine::SplitText pieces = model.pieces();
        ASSERT_EQ(pieces.pieces()[0].size(), last.pos + last.added) << c.name << " " << step;
      }
    }
    EXPECT_EQ(model.text(), plain);
    if (c.size <= TextModel::kMaxRecorded) {
      EXPECT_EQ(offrecord, 0) << c.name;
    }
  }
}

TEST(TextModel, ALargeTextIsHeldOnceAndGrowsInPlace) {
  std::string plain(3u << 20, 'a');
  for (std::size_t i = 70; i < plain.size(); i += 72) {
    plain[i - 1] = '\r';
    plain[i] = '\n';
  }
  TextModel model = modelof(plain);
  // The text is the buffer handed over; reading it whole makes no copy.
  const char* buffer = model.text().data();
  EXPECT_LE(model.footprint(), TextModel::capacityfor(plain.size()) + kRecordBytes);

  // Typing in the middle uses the room the buffer was given.
  std::size_t at = plain.size() / 2;
  for (int i = 0; i < 2000; ++i) {
    const std::string key(1, "xy z\r\n"[i % 6]);
    model.replace(at, 0, key);
    plain.insert(at, key);
    ++at;
    ASSERT_TRUE(model.endchange());
  }
  EXPECT_EQ(model.text(), plain);
  EXPECT_EQ(model.text().data(), buffer);
  EXPECT_LE(model.footprint(), TextModel::capacityfor(3u << 20) + kRecordBytes);

  // A paste larger than that room moves the text once, with new room.
  const std::string paste(1u << 20, 'p');
  model.replace(10, 0, paste);
  plain.insert(10, paste);
  EXPECT_TRUE(model.endchange());
  EXPECT_EQ(model.lastedit().serial, model.serial());
  EXPECT_EQ(model.lastedit().added, paste.size());
  EXPECT_EQ(joined(model.pieces()), plain);
  EXPECT_LE(model.footprint(), TextModel::capacityfor(plain.size()) + kRecordBytes);

  // A removal too large to keep on record keeps no second copy of what it removed.
  const std::uint64_t serial = model.serial();
  model.replace(5, 2u << 20, "");
  plain.erase(5, 2u << 20);
  EXPECT_TRUE(model.endchange());
  EXPECT_EQ(model.serial(), serial + 1);
  EXPECT_NE(model.lastedit().serial, model.serial());
  EXPECT_TRUE(model.lastedit().removed.empty());
  EXPECT_EQ(model.text(), plain);
  // The same off the record when it comes as the second of two changes announced together.
  model.replace(0, 1, "b");
  model.replace(3, (1u << 20) + 100, "");
  plain.replace(0, 1, "b");
  plain.erase(3, (1u << 20) + 100);
  EXPECT_TRUE(model.endchange());
  EXPECT_NE(model.lastedit().serial, model.serial());
  EXPECT_EQ(model.text(), plain);
  // And when a small change follows it in the same announcement: the change as a whole
  // removed too much to be on record.
  const std::size_t most = plain.size() - 10;
  ASSERT_GT(most, TextModel::kMaxRecorded);
  model.replace(2, most, "");
  model.replace(0, 1, "d");
  plain.erase(2, most);
  plain.replace(0, 1, "d");
  EXPECT_TRUE(model.endchange());
  EXPECT_NE(model.lastedit().serial, model.serial());
  EXPECT_TRUE(model.lastedit().removed.empty());
  EXPECT_EQ(model.text(), plain);

  // The next small change is on record again.
  model.replace(1, 1, "c");
  plain.replace(1, 1, "c");
  EXPECT_TRUE(model.endchange());
  EXPECT_EQ(model.lastedit().serial, model.serial());
  EXPECT_EQ(model.lastedit().removed, "a");
  EXPECT_EQ(model.text(), plain);
}

TEST(TextModel, PiecesForTheEditorKeepCrLfPairsWhole) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t at, piece, end;
  };
  const std::string k(engine::kPiece - 1, 'k');
  const Case cases[] = {
      {"pair across the cut", "abc\r\ndef", 0, 4, 5},
      {"pair right after the cut", "abcd\r\nef", 0, 4, 4},
      {"lone CR at the cut", "abc\rdef", 0, 4, 4},
      {"rest shorter than a piece", "abc\r", 0, 4, 4},
      {"from the middle", "xabc\r\nd", 1, 4, 6},
      {"32 KiB: pair across the cut", k + "\r\nb", 0, engine::kPiece, engine::kPiece + 1},
      {"32 KiB: pair ends the text", k + "\r\n", 0, engine::kPiece, engine::kPiece + 1},
      {"32 KiB: exactly one piece", k + "z", 0, engine::kPiece, engine::kPiece},
      {"32 KiB: the piece after", k + "\r\nb", engine::kPiece + 1, engine::kPiece,
       engine::kPiece + 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::pieceend(c.text, c.at, c.piece), c.end) << c.name;

  // Walking a CR LF text of several pieces: the pieces cover it and no pair is split.
  std::mt19937 random(7);
  std::string text;
  while (text.size() < 5 * engine::kPiece)
    text += random() % 3 ? std::string(random() % 40, 'w') : std::string("\r\n");
  std::string rebuilt;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = engine::pieceend(text, at);
    ASSERT_GT(end, at);
    ASSERT_LE(end - at, engine::kPiece + 1);
    if (end < text.size()) {
      ASSERT_FALSE(text[end - 1] == '\r' && text[end] == '\n');
    }
    rebuilt.append(text, at, end - at);
    at = end;
  }
  EXPECT_EQ(rebuilt, text);
}

} // namespace

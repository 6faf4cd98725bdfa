// The panel's block model under edit scripts, against a plain string after every step: its
// text block by block, its line index against a recount of the LF bytes, its reading
// functions, its change record (it leads from the text at the last endchange() to the text
// now, unless it is off record), and its undo history (undo leads back to a text the edits went
// through, redo forward to the text undone, and both are possible exactly when the plain
// history says so).
//
// Input: a sequence of steps, each an operation byte (modulo 12) and its arguments:
//   0 replace: position (2 bytes, modulo the size + 1), removed, added length, added bytes
//   1 a key at the caret, merged into the typing step: a byte (0-3 a typed byte that follows,
//     4 a line break, 5 Backspace, 6 Delete, 7 the caret moved to the next 2 bytes)
//   2 undo          3 redo          4 endchange()
//   5 a large edit: position (2 bytes, scaled to the size), removed (a byte, in units of 8 KiB:
//     beyond the record's limit from 129 on), added (a byte, in units of 1 KiB), two pattern
//     bytes: edits that span blocks
//   6 a new text by assign(): position, removed, added as in 0; the next byte's bit 0 drops the
//     history (as an exchange of panels does)
//   7 the contents exchanged with a second model, which keeps what it got until the next one
//   8 the text built anew by a Builder from parts (sizes from the next bytes, some through room
//     beyond a block), which starts without history
//   9 two replaces as one undo step (the arguments of 0, twice)
//  10 breakmerge()   11 clearundo()
#include "check.h"
#include "engine/blocktext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using engine::BlockText;

namespace {

std::string shown(std::string_view text) {
  return text.size() <= 300 ? fuzz::quoted(text)
                            : fuzz::quoted(text.substr(0, 300)) + "... (" +
                                  std::to_string(text.size()) + " bytes)";
}

// A model with the plain string it must hold, its undo history as the texts (by their hashes)
// before the steps that can be undone and after those undone, and the text at the last
// endchange().
struct Side {
  BlockText text;
  std::string plain;
  std::vector<std::size_t> past, future;
  std::string atchange;
  std::uint64_t serial = 0;
};

// Whether a record leads from the text before the change to the text after it.
bool leadsto(const std::string& before, const engine::TextEdit& edit, const std::string& after) {
  if (edit.pos > before.size() || edit.removed.size() > before.size() - edit.pos) return false;
  if (before.compare(edit.pos, edit.removed.size(), edit.removed) != 0) return false;
  if (after.size() < edit.pos || edit.added > after.size() - edit.pos) return false;
  if (after.size() - edit.added != before.size() - edit.removed.size()) return false;
  return after.compare(0, edit.pos, before, 0, edit.pos) == 0 &&
         after.compare(edit.pos + edit.added, std::string::npos, before,
                       edit.pos + edit.removed.size()) == 0;
}

// The text, its index and its reading functions against the plain string; a long text's lines
// and offsets in a sample (every line and offset of a short one).
template <class Context>
void checktext(const BlockText& text, const std::string& plain, std::uint32_t& random,
               const Context& context) {
  const auto next = [&](std::size_t n) {
    random = random * 1664525u + 1013904223u;
    return n ? (random >> 8) % n : 0;
  };
  FUZZ_CHECK(text.size() == plain.size(), context());
  std::size_t at = 0;
  bool same = true;
  for (std::string_view block : text.blocks()) {
    FUZZ_CHECK(!block.empty(), context() + " an empty block");
    same = same && at + block.size() <= plain.size() && plain.compare(at, block.size(), block) == 0;
    at += block.size();
  }
  FUZZ_CHECK(same && at == plain.size(), context() + " blocks differ");

  std::vector<std::size_t> starts = {0};
  for (std::size_t i = plain.find('\n'); i != std::string::npos; i = plain.find('\n', i + 1))
    starts.push_back(i + 1);
  FUZZ_CHECK(text.linecount() == starts.size(), context() + " lines " +
                                                    std::to_string(text.linecount()) + " counted " +
                                                    std::to_string(starts.size()));
  const bool all = starts.size() <= 256;
  for (std::size_t k = 0; k < (all ? starts.size() : 256); ++k) {
    const std::size_t line = all ? k : (k == 0 ? starts.size() - 1 : next(starts.size()));
    FUZZ_CHECK(text.linestart(line) == starts[line], context() + " line " + std::to_string(line));
  }
  const bool every = plain.size() <= 512;
  for (std::size_t k = 0; k <= (every ? plain.size() : 256); ++k) {
    const std::size_t offset = every ? k : (k == 0 ? plain.size() : next(plain.size() + 1));
    const std::size_t line = static_cast<std::size_t>(
        std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1);
    FUZZ_CHECK(text.lineof(offset) == line, context() + " offset " + std::to_string(offset));
    if (offset < plain.size())
      FUZZ_CHECK(text.at(offset) == static_cast<unsigned char>(plain[offset]),
                 context() + " at " + std::to_string(offset));
  }
  for (int k = 0; k < 4; ++k) {
    const std::size_t pos = next(plain.size() + 1);
    const std::size_t len = next(std::min<std::size_t>(plain.size() - pos, 3 * 65536) + 1);
    std::string copied = "x", viewed;
    text.copy(pos, len, copied);
    for (std::string_view v : text.blocks(pos, len)) {
      FUZZ_CHECK(!v.empty(), context() + " an empty view");
      viewed.append(v);
    }
    FUZZ_CHECK(copied.compare(1, std::string::npos, plain, pos, len) == 0 && viewed.size() == len &&
                   plain.compare(pos, len, viewed) == 0,
               context() + " range " + std::to_string(pos) + " +" + std::to_string(len));
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Side sides[2];
  Side* a = &sides[0];
  Side* b = &sides[1];
  const std::hash<std::string> hash;
  std::size_t caret = 0;
  std::string log;
  std::uint32_t random = 1;
  const auto context = [&] { return "steps" + log + "\ntext " + shown(a->plain); };

  const std::uint8_t* q = data;
  const std::uint8_t* const end = data + size;
  auto byte = [&]() -> std::size_t { return q < end ? *q++ : 0; };
  auto bytes = [&](std::size_t n) {
    n = std::min<std::size_t>(n, end - q);
    std::string s(reinterpret_cast<const char*>(q), n);
    q += n;
    return s;
  };
  // Every step checks the whole text: a script runs on while its texts are small, and for a few
  // steps once a large one is there.
  for (std::size_t budget = 4096; q < end && budget > 0;
       budget -= std::min(budget, 1 + a->plain.size() / 1024)) {
    Side& s = *a;
    const std::size_t op = byte() % 12;
    const std::size_t n = s.plain.size();
    const std::string before = s.plain;
    bool user = false;   // an edit of the user's (not undo or redo), which the history records
    bool edited = false; // one that changed something, if only for a while
    auto edit = [&](std::size_t pos, std::size_t removed, const std::string& added) {
      pos = std::min(pos, s.plain.size());
      removed = std::min(removed, s.plain.size() - pos);
      edited = edited || s.plain.compare(pos, removed, added) != 0;
      s.text.replace(pos, removed, added);
      s.plain.replace(pos, removed, added);
      user = true;
      log += " replace at " + std::to_string(pos) + " -" + std::to_string(removed) + " +" +
             shown(added);
    };
    auto replaceargs = [&] {
      const std::size_t pos = (byte() << 8 | byte()) % (s.plain.size() + 1);
      const std::size_t removed = byte();
      const std::string added = bytes(byte());
      edit(pos, removed, added);
    };

    if (op == 0) {
      replaceargs();
    } else if (op == 1) {
      const std::size_t key = byte() % 8;
      caret = std::min(caret, n);
      s.text.setmerge(true);
      if (key < 4) {
        const std::string typed = bytes(1);
        edit(caret, 0, typed);
        caret += typed.size();
      } else if (key == 4) {
        edit(caret, 0, "\r\n");
        caret += 2;
      } else if (key == 5 && caret > 0) {
        const std::size_t k = caret >= 2 && s.plain.compare(caret - 2, 2, "\r\n") == 0 ? 2 : 1;
        edit(caret - k, k, "");
        caret -= k;
      } else if (key == 6 && caret < n) {
        edit(caret, s.plain.compare(caret, 2, "\r\n") == 0 ? 2 : 1, "");
      } else if (key == 7) {
        caret = (byte() << 8 | byte()) % (n + 1);
        log += " caret to " + std::to_string(caret);
      }
      s.text.setmerge(false);
    } else if (op == 2 || op == 3) {
      const auto range = op == 2 ? s.text.undo() : s.text.redo();
      log += op == 2 ? " undo" : " redo";
      FUZZ_CHECK(range.has_value() == !(op == 2 ? s.past : s.future).empty(), context());
      if (range) {
        s.plain.clear();
        for (std::string_view block : s.text.blocks())
          s.plain.append(block);
        FUZZ_CHECK(range->pos <= s.plain.size() && range->length <= s.plain.size() - range->pos,
                   context());
        caret = range->pos + range->length;
        if (op == 2) {
          // The step may have held several of the texts before; it leads back to one of them.
          const auto back = std::find(s.past.rbegin(), s.past.rend(), hash(s.plain));
          FUZZ_CHECK(back != s.past.rend(), context() + " undo led to a text never there");
          s.past.erase(back.base() - 1, s.past.end());
          s.future.push_back(hash(before));
        } else {
          FUZZ_CHECK(hash(s.plain) == s.future.back(), context() + " redo led elsewhere");
          s.future.pop_back();
          s.past.push_back(hash(before));
        }
      }
    } else if (op == 4) {
      const bool changed = s.text.endchange();
      log += " endchange";
      // Edits that took each other back may still count as a change.
      if (s.plain != s.atchange) FUZZ_CHECK(changed, context());
      FUZZ_CHECK(s.text.serial() == s.serial + (changed ? 1 : 0), context());
      s.serial = s.text.serial();
      s.atchange = s.plain;
    } else if (op == 5) {
      const std::size_t pos = n ? (byte() << 8 | byte()) * (n + 1) / 65536 : 0;
      const std::size_t removed = byte() * 8192, length = byte() * 1024;
      const char pattern[2] = {static_cast<char>(byte()), static_cast<char>(byte())};
      std::string added(length, '\n');
      for (std::size_t i = 0; i < length; ++i)
        if (i % 61 != 60) added[i] = pattern[i % 2];
      edit(pos, removed, added);
    } else if (op == 6) {
      const std::size_t pos = (byte() << 8 | byte()) % (n + 1);
      const std::size_t removed = std::min(byte(), n - pos);
      const std::string added = bytes(byte());
      const bool record = (byte() & 1) == 0;
      s.plain.replace(pos, removed, added);
      s.text.assign(s.plain, record);
      edited = s.plain != before;
      user = record;
      if (!record) {
        s.past.clear();
        s.future.clear();
      }
      log += std::string(record ? " assign" : " assign without history") + " at " +
             std::to_string(pos) + " -" + std::to_string(removed) + " +" + shown(added);
    } else if (op == 7) {
      a->text.swap(b->text);
      std::swap(a->plain, b->plain);
      std::swap(a->past, b->past);
      std::swap(a->future, b->future);
      // Both serials went up (the change is open, off record, until endchange()).
      for (Side* side : {a, b})
        FUZZ_CHECK(side->text.lastedit().serial != side->text.serial(), context() + " swap");
      log += " swap";
    } else if (op == 8) {
      BlockText::Builder builder;
      std::size_t at = 0;
      while (at < s.plain.size()) {
        const std::size_t code = byte();
        // Mostly small parts; a part asked for beyond a block's target goes through staging.
        const std::size_t want = code >= 250 ? 70000 + code * 1000 : code + 1;
        const std::span<char> room = builder.room(want);
        FUZZ_CHECK(room.size() >= want, context() + " room");
        const std::size_t k = std::min({room.size(), s.plain.size() - at, want});
        std::memcpy(room.data(), s.plain.data() + at, k);
        builder.filled(k);
        at += k;
      }
      s.text = builder.finish();
      s.past.clear();
      s.future.clear();
      s.serial = s.text.serial();
      s.atchange = s.plain;
      FUZZ_CHECK(!s.text.canundo() && !s.text.canredo(), context() + " built");
      log += " built";
    } else if (op == 9) {
      s.text.beginstep();
      replaceargs();
      replaceargs();
      s.text.endstep();
    } else if (op == 10) {
      s.text.breakmerge();
      log += " breakmerge";
    } else {
      s.text.clearundo();
      s.past.clear();
      s.future.clear();
      log += " clearundo";
    }

    if (user && edited) {
      s.past.push_back(hash(before));
      s.future.clear();
    }
    checktext(s.text, s.plain, random, context);
    FUZZ_CHECK(s.text.canundo() == !s.past.empty(), context() + " canundo");
    FUZZ_CHECK(s.text.canredo() == !s.future.empty(), context() + " canredo");
    // The record, when on record, leads from the text at the last endchange() to this one.
    const engine::TextEdit& last = s.text.lastedit();
    if (last.serial == s.text.serial() && s.text.serial() != s.serial)
      FUZZ_CHECK(leadsto(s.atchange, last, s.plain),
                 context() + "\nrecord pos " + std::to_string(last.pos) + " removed " +
                     shown(last.removed) + " added " + std::to_string(last.added) +
                     "\nat the last change " + shown(s.atchange));
  }
  return 0;
}

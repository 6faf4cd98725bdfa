// The panel's text model under edit scripts, against a plain string after every step: its size
// and pieces, its whole text, its serial and its record of the last change (checked two ways:
// it leads from the text before the change to the text after it, and it is what merging the
// edits of the change on plain strings gives, off record exactly when that removes more than
// kMaxRecorded), and the pieces it is handed out in.
//
// Input: a sequence of steps, each an operation byte and its arguments. The bytes 0 to 6 name
// the operations below; the others repeat the cheap ones (modulo 16), so that the costly large
// texts come up only where an input asks for them:
//   0 replace: position (2 bytes, modulo the size + 1), removed, added length, added characters
//   1 the same, but as a whole new text handed to assign()
//   2 endchange()
//   3 text(): the whole text in one piece
//   4 a large text assigned: size (a byte b: b * b * b / 8 characters, up to 2 MiB, beyond
//     kMaxRecorded from b = 204 on), two pattern bytes; the first 3 characters of the old text
//     stay
//   5 a large removal: position (2 bytes), removed (a byte, in units of 8 KiB)
//   6 the text cut in pieces: the piece size (a byte, + 1), and in kPiece pieces
#include "check.h"
#include "engine/textmodel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

using engine::TextModel;

namespace {

// The record a change should have, worked out on plain strings.
struct Expected {
  bool pending = false;
  std::uint64_t serial = 0;
  std::string before; // the text when the change opened
  bool onrecord = false;
  std::size_t pos = 0;
  std::string removed;
  std::size_t added = 0;
};

std::string shown(std::string_view text) {
  return text.size() <= 300 ? fuzz::quoted(text)
                            : fuzz::quoted(text.substr(0, 300)) + "... (" +
                                  std::to_string(text.size()) + " bytes)";
}

// How many characters two texts share (at their start or at their end, as same(at, n) tells
// whether n characters from at are the same), at most `most`: a block at a time, then a
// character, as a large text would take long character by character.
template <class Same> std::size_t shared(std::size_t most, const Same& same) {
  std::size_t n = 0;
  for (constexpr std::size_t kBlock = 4096; most - n >= kBlock && same(n, kBlock);)
    n += kBlock;
  while (n < most && same(n, 1))
    ++n;
  return n;
}

// The pieces for an editor: they cover the text, none splits CR LF, none is longer than a piece
// but by the LF of a pair. A long text is walked at its start and at its end.
template <class Context>
void checkpieces(std::string_view text, std::size_t piece, const Context& context) {
  constexpr std::size_t kWalked = 4096; // pieces at either end
  for (std::size_t at = 0, count = 0; at < text.size(); ++count) {
    if (count == kWalked && text.size() - at > kWalked * piece) at = text.size() - kWalked * piece;
    const std::size_t end = engine::pieceend(text, at, piece);
    const auto where = [&] {
      return context() + " piece " + std::to_string(piece) + " at " + std::to_string(at) +
             " ends at " + std::to_string(end);
    };
    FUZZ_CHECK(end > at && end <= text.size(), where());
    FUZZ_CHECK(end - at <= piece ||
                   (end - at == piece + 1 && text[end - 2] == '\r' && text[end - 1] == '\n'),
               where());
    FUZZ_CHECK(end == text.size() || end - at >= piece, where());
    FUZZ_CHECK(end == text.size() || !(text[end - 1] == '\r' && text[end] == '\n'), where());
    at = end;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TextModel model;
  std::string plain;
  Expected expect;
  std::string log;
  const auto context = [&] {
    return "steps" + log + "\ntext " + shown(plain) + "\nbefore the change " +
           shown(expect.before) + "\nrecord pos " + std::to_string(model.lastedit().pos) +
           " removed " + shown(model.lastedit().removed) + " added " +
           std::to_string(model.lastedit().added) + " serial " +
           std::to_string(model.lastedit().serial) + " of " + std::to_string(model.serial()) +
           "\nexpected " + (expect.onrecord ? "on" : "off") + " record pos " +
           std::to_string(expect.pos) + " removed " + shown(expect.removed) + " added " +
           std::to_string(expect.added) + " serial " + std::to_string(expect.serial);
  };

  const std::uint8_t* q = data;
  const std::uint8_t* const end = data + size;
  auto byte = [&]() -> std::size_t { return q < end ? *q++ : 0; };
  // Every step checks the whole text: a script runs on while its texts are small, and for a
  // few steps once a large one is there.
  for (std::size_t budget = 2048; q < end && budget > 0;
       budget -= std::min(budget, 1 + plain.size() / 8192)) {
    constexpr std::size_t kOps[16] = {0, 1, 2, 3, 0, 0, 6, 0, 0, 0, 1, 2, 2, 6, 0, 3};
    const std::size_t code = byte();
    const std::size_t op = code < 7 ? code : kOps[code % 16];
    const std::size_t n = plain.size();
    // An edit: on the model one way or another, on the plain string by replace.
    std::optional<std::size_t> pos, removed;
    std::string added;
    bool whole = false; // by assign()
    if (op == 0 || op == 1) {
      const std::size_t at = (byte() << 8 | byte()) % (n + 1);
      pos = at;
      removed = std::min(byte(), n - at);
      const std::size_t len = std::min<std::size_t>(byte(), end - q);
      added.assign(reinterpret_cast<const char*>(q), len);
      q += len;
      whole = op == 1;
      log += (whole ? " assign at " : " replace at ") + std::to_string(at) + " -" +
             std::to_string(*removed) + " +" + fuzz::quoted(added);
    } else if (op == 2) {
      FUZZ_CHECK(model.endchange() == expect.pending, context());
      expect.pending = false;
      log += " endchange";
    } else if (op == 3) {
      const std::string& text = model.text();
      FUZZ_CHECK(text == plain, context());
      const engine::SplitText split = model.pieces();
      const auto pieces = split.pieces();
      FUZZ_CHECK(pieces.size() == 2 && pieces[0].data() == text.data() && pieces[1].empty(),
                 context());
      log += " text";
    } else if (op == 4) {
      const std::size_t b = byte(), length = b * b * b / 8;
      const char pattern[2] = {static_cast<char>(byte()), static_cast<char>(byte())};
      added.assign(pattern, 2);
      while (added.size() < length)
        added += added;
      added.resize(std::max<std::size_t>(length, 3));
      added.replace(0, 3, plain, 0, 3);
      pos = 0;
      removed = n;
      whole = true;
      log += " large text of " + std::to_string(added.size());
    } else if (op == 5) {
      const std::size_t at = (byte() << 8 | byte()) % (n + 1);
      pos = at;
      removed = std::min(byte() * 8192, n - at);
      log += " large removal at " + std::to_string(at) + " -" + std::to_string(*removed);
    } else {
      const std::size_t piece = byte() + 1;
      checkpieces(plain, piece, context);
      checkpieces(plain, engine::kPiece, context);
      log += " pieces of " + std::to_string(piece);
    }

    if (pos) {
      const std::string t1 = plain;
      plain.replace(*pos, *removed, added);
      if (whole) {
        model.assign(plain);
      } else {
        model.replace(*pos, *removed, added);
      }
      // The part that differs, without what the old and new characters share at their ends.
      std::size_t front = 0, back = 0;
      const std::string_view old = std::string_view(t1).substr(*pos, *removed);
      const std::size_t common = std::min(old.size(), added.size());
      if (whole) {
        // assign() compares the whole texts, which may share more than the replaced part.
        const std::size_t most = std::min(t1.size(), plain.size());
        front = shared(most, [&](std::size_t i, std::size_t n) {
          return std::memcmp(t1.data() + i, plain.data() + i, n) == 0;
        });
        back = shared(most - front, [&](std::size_t i, std::size_t n) {
          return std::memcmp(t1.data() + t1.size() - i - n, plain.data() + plain.size() - i - n,
                             n) == 0;
        });
      } else {
        while (front < common && old[front] == added[front])
          ++front;
        while (back < common - front &&
               old[old.size() - 1 - back] == added[added.size() - 1 - back])
          ++back;
      }
      const std::size_t at = whole ? front : *pos + front;
      const std::size_t gone = whole ? t1.size() - front - back : old.size() - front - back;
      const std::size_t put = whole ? plain.size() - front - back : added.size() - front - back;
      if (gone != 0 || put != 0) {
        if (!expect.pending) {
          expect.pending = true;
          ++expect.serial;
          expect.before = t1;
          expect.onrecord = gone <= TextModel::kMaxRecorded;
          expect.pos = at;
          expect.removed = expect.onrecord ? t1.substr(at, gone) : std::string();
          expect.added = put;
        } else if (expect.onrecord && gone > TextModel::kMaxRecorded) {
          expect.onrecord = false;
        } else if (expect.onrecord) {
          // The earlier edits led from the text before the change to t1, this one from t1 on.
          const std::size_t from = std::min(expect.pos, at);
          const std::size_t to = std::max(expect.pos + expect.added, at + gone);
          std::string merged = t1.substr(from, expect.pos - from) + expect.removed +
                               t1.substr(expect.pos + expect.added, to - expect.pos - expect.added);
          expect.onrecord = merged.size() <= TextModel::kMaxRecorded;
          expect.pos = from;
          expect.removed = expect.onrecord ? std::move(merged) : std::string();
          expect.added = to - from + put - gone;
        }
        if (!expect.onrecord) {
          expect.pos = expect.added = 0;
          expect.removed.clear();
        }
        // After an edit in place the gap follows the new characters, where typing goes on.
        const engine::SplitText split = model.pieces();
        if (!whole) FUZZ_CHECK(split.pieces()[0].size() == at + put, context());
      }
    }

    FUZZ_CHECK(model.size() == plain.size(), context());
    const engine::SplitText pieces = model.pieces();
    const std::string_view head = pieces.pieces()[0], tail = pieces.pieces()[1];
    FUZZ_CHECK(pieces.size() == plain.size() &&
                   std::string_view(plain).substr(0, head.size()) == head &&
                   std::string_view(plain).substr(head.size()) == tail,
               context());
    FUZZ_CHECK(model.serial() == expect.serial, context());
    const engine::TextEdit& last = model.lastedit();
    if (expect.serial == 0) continue; // nothing happened yet
    FUZZ_CHECK((last.serial == model.serial()) == expect.onrecord, context());
    FUZZ_CHECK(last.removed.size() <= TextModel::kMaxRecorded, context());
    if (!expect.onrecord) {
      FUZZ_CHECK(last.removed.empty(), context());
      continue;
    }
    FUZZ_CHECK(last.pos == expect.pos && last.removed == expect.removed &&
                   last.added == expect.added,
               context());
    // And the record does what a record is for: it leads from the text before to the text now.
    const std::string& t0 = expect.before;
    FUZZ_CHECK(last.pos <= t0.size() && last.removed.size() <= t0.size() - last.pos &&
                   t0.compare(last.pos, last.removed.size(), last.removed) == 0 &&
                   plain.size() - last.added == t0.size() - last.removed.size() &&
                   plain.compare(0, last.pos, t0, 0, last.pos) == 0 &&
                   plain.compare(last.pos + last.added, std::string::npos, t0,
                                 last.pos + last.removed.size()) == 0,
               context());
  }
  return 0;
}

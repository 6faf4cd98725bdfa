#include "engine/blocktext.h"

#include "engine/detail/blockmemory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace engine {

namespace {

using namespace detail;

// How many characters two texts share at their start, and then at their end (not overlapping
// the start).
struct CommonEnds {
  std::size_t front = 0;
  std::size_t back = 0;
};

// One edit of an undo step: `len` bytes at pos are in the text now; `text` is what they
// displaced. Undoing or redoing the edit exchanges the two.
struct Edit {
  std::uint64_t pos = 0;
  std::uint64_t len = 0;
  std::string text;
};
struct Step {
  std::vector<Edit> edits;
  // A whole text exchanged (BlockText::take): the one that is not in the model now, in its own
  // blocks. Undoing or redoing the step exchanges the blocks.
  std::optional<std::vector<Block>> whole;
};

// What the last step can take in: the next typed character, or the next deleted one.
enum class Merge { none, insert, erase };

bool isbreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

struct BlockText::Impl {
  // The text and its index.
  std::vector<Block> blocks;
  std::uint64_t size = 0;
  std::uint64_t lfs = 0;

  // The history.
  std::vector<Step> undos, redos;
  int depth = 0;         // beginstep() nesting
  bool stepopen = false; // the last undo step takes the edits of the open group
  bool merging = false;  // setmerge()
  Merge mergekind = Merge::none;

  // The record.
  std::uint64_t serial = 0;
  TextEdit last;
  bool pending = false;

  // The block that holds the byte at pos; the last one for pos == size (no blocks: 0).
  std::size_t find(std::uint64_t pos) const {
    const auto after =
        std::upper_bound(blocks.begin(), blocks.end(), pos,
                         [](std::uint64_t p, const Block& b) { return p < b.start; });
    return after == blocks.begin() ? 0 : static_cast<std::size_t>(after - blocks.begin()) - 1;
  }

  // Brings the offsets and line bases of the blocks from `from` on up to date.
  void reindex(std::size_t from) {
    std::uint64_t start = 0, base = 0;
    if (from > 0 && from <= blocks.size()) {
      const Block& prev = blocks[from - 1];
      start = prev.start + prev.size;
      base = prev.linebase + prev.lfs;
    }
    for (std::size_t k = from; k < blocks.size(); ++k) {
      blocks[k].start = start;
      blocks[k].linebase = base;
      start += blocks[k].size;
      base += blocks[k].lfs;
    }
    if (blocks.empty()) {
      size = lfs = 0;
    } else {
      size = blocks.back().start + blocks.back().size;
      lfs = blocks.back().linebase + blocks.back().lfs;
    }
  }

  // Joins block a with the next when both fit in kTarget: offsets of later blocks stay.
  bool join(std::size_t a) {
    if (a + 1 >= blocks.size()) return false;
    Block& left = blocks[a];
    Block& right = blocks[a + 1];
    const std::size_t sum = std::size_t{left.size} + right.size;
    if (sum > kTarget) return false;
    if (left.cap < sum) left.reallocate(roomfor(sum), left.size);
    std::memcpy(left.data.get() + left.size, right.data.get(), right.size);
    left.size = static_cast<std::uint32_t>(sum);
    left.lfs += right.lfs;
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(a) + 1);
    return true;
  }
  // Joins the block at k with its neighbours as far as they fit.
  void joinaround(std::size_t k) {
    if (k >= blocks.size()) return;
    while (k > 0 && join(k - 1))
      --k;
    while (join(k)) {
    }
  }

  // Replaces [pos, pos + removed) by added in the blocks and the index: nothing else.
  void apply(std::uint64_t pos, std::uint64_t removed, std::string_view added) {
    if (removed == 0 && added.empty()) return;
    const std::size_t i = find(pos);
    if (!blocks.empty()) {
      Block& b = blocks[i];
      const std::size_t off = pos - b.start;
      if (off + removed <= b.size && b.size - removed + added.size() <= kMax) {
        editinplace(i, off, removed, added);
        return;
      }
    }
    // The edit spans blocks or outgrows its block: the blocks it touches are cut anew.
    std::size_t j = i;
    std::string_view left, right;
    if (!blocks.empty()) {
      j = find(pos + removed);
      std::size_t offj = pos + removed - blocks[j].start;
      if (offj == 0 && j > i) offj = blocks[--j].size;
      left = blocks[i].view().substr(0, pos - blocks[i].start);
      right = blocks[j].view().substr(offj);
    }
    std::vector<Block> cut = pack({left, added, right}, left.size() + added.size() + right.size());
    const std::size_t count = cut.size();
    const auto first = blocks.begin() + static_cast<std::ptrdiff_t>(i);
    if (!blocks.empty()) blocks.erase(first, blocks.begin() + static_cast<std::ptrdiff_t>(j) + 1);
    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(i),
                  std::make_move_iterator(cut.begin()), std::make_move_iterator(cut.end()));
    reindex(i);
    // The new blocks are large enough; their outer neighbours may not be.
    if (count > 0) joinaround(i + count - 1);
    joinaround(std::min(i, blocks.size() - 1));
  }

  void editinplace(std::size_t i, std::size_t off, std::size_t removed, std::string_view added) {
    Block& b = blocks[i];
    const std::size_t tail = b.size - off - removed;
    const std::size_t newsize = b.size - removed + added.size();
    const std::uint64_t gone = countlf(b.data.get() + off, removed);
    if (newsize > b.cap) {
      BlockMemory grown = allocate(roomfor(newsize));
      std::memcpy(grown.get(), b.data.get(), off);
      std::memcpy(grown.get() + off + added.size(), b.data.get() + off + removed, tail);
      b.data = std::move(grown);
      b.cap = static_cast<std::uint32_t>(roomfor(newsize));
    } else {
      std::memmove(b.data.get() + off + added.size(), b.data.get() + off + removed, tail);
    }
    if (!added.empty()) std::memcpy(b.data.get() + off, added.data(), added.size());
    b.size = static_cast<std::uint32_t>(newsize);
    b.lfs = static_cast<std::uint32_t>(b.lfs - gone + countlf(added.data(), added.size()));
    if (newsize == 0) {
      blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i));
      reindex(i);
      if (i > 0) joinaround(i - 1);
      return;
    }
    // A block that lost much of its text gives the room back.
    if (b.cap > newsize + newsize / 4 + 4096) b.reallocate(roomfor(newsize), newsize);
    reindex(i + 1);
    joinaround(i);
  }

  // Reading.
  template <class F> void each(std::uint64_t pos, std::uint64_t len, F f) const {
    if (len == 0) return;
    for (std::size_t k = find(pos); len > 0; ++k) {
      const Block& b = blocks[k];
      const std::size_t off = pos - b.start;
      const std::size_t n = std::min<std::uint64_t>(len, b.size - off);
      f(std::string_view(b.data.get() + off, n));
      pos += n;
      len -= n;
    }
  }
  void copy(std::uint64_t pos, std::uint64_t len, std::string& out) const {
    out.reserve(out.size() + len);
    each(pos, len, [&](std::string_view v) { out.append(v); });
  }

  // What [pos, pos + removed) and added share at their ends.
  CommonEnds commonends(std::uint64_t pos, std::uint64_t removed, std::string_view added) const {
    CommonEnds ends;
    const std::size_t common = std::min<std::uint64_t>(removed, added.size());
    bool differ = false;
    each(pos, common, [&](std::string_view v) {
      if (differ) return;
      std::size_t k = 0;
      while (k < v.size() && v[k] == added[ends.front + k])
        ++k;
      ends.front += k;
      differ = k < v.size();
    });
    const std::size_t most = common - ends.front;
    for (std::uint64_t at = pos + removed; ends.back < most;) {
      const std::size_t k = find(at - 1);
      const Block& b = blocks[k];
      std::size_t off = at - b.start; // bytes of the block before `at`
      while (off > 0 && ends.back < most &&
             b.data[off - 1] == added[added.size() - 1 - ends.back]) {
        --off;
        ++ends.back;
      }
      if (off > 0) break;
      at = b.start;
    }
    return ends;
  }

  // The change record, as TextModel keeps it.
  bool onrecord(std::uint64_t removedsize) const {
    // An open change that went off record stays off it.
    return removedsize <= TextModel::kMaxRecorded && (!pending || last.serial == serial);
  }
  // A change too large to record: the readers of the record start over.
  void unrecorded() {
    if (!pending) {
      pending = true;
      ++serial;
    }
    droprecord();
  }
  void droprecord() {
    last.pos = 0;
    release(last.removed);
    last.added = 0;
    last.serial = 0; // never a version after a change
  }
  void record(std::uint64_t pos, std::string removed, std::uint64_t removedsize,
              std::uint64_t added) {
    const bool keep = onrecord(removedsize);
    if (!pending) {
      pending = true;
      ++serial;
      if (!keep) {
        droprecord();
        return;
      }
      last.pos = pos;
      last.removed = std::move(removed);
      last.added = added;
      last.serial = serial;
      return;
    }
    if (!keep) {
      droprecord();
      return;
    }
    // The first change led from T0 to T1, this one from T1 to the current text.
    const std::uint64_t p1 = last.pos, a1 = last.added;
    const std::uint64_t r2 = removed.size();
    const std::uint64_t from = std::min(p1, pos);
    const std::uint64_t to = std::max(p1 + a1, pos + r2); // the span of both, in T1
    auto readt1 = [&](std::uint64_t at, std::uint64_t end, std::string& out) {
      while (at < end) {
        std::uint64_t n;
        if (at < pos) {
          n = std::min(end, pos) - at;
          copy(at, n, out);
        } else if (at < pos + r2) {
          n = std::min(end, pos + r2) - at;
          out.append(removed, at - pos, n);
        } else {
          n = end - at;
          copy(at - r2 + added, n, out);
        }
        at += n;
      }
    };
    std::string removed0;
    readt1(from, p1, removed0);
    removed0 += last.removed;
    readt1(p1 + a1, to, removed0);
    if (removed0.size() > TextModel::kMaxRecorded) {
      droprecord();
      return;
    }
    last.pos = from;
    last.removed = std::move(removed0);
    last.added = to - from + added - r2;
  }

  // A replacement trimmed of what the old and new bytes share at their ends.
  struct Trimmed {
    std::uint64_t pos = 0;
    std::uint64_t removed = 0;
    std::string_view added;
  };
  std::optional<Trimmed> trim(std::uint64_t pos, std::uint64_t removed,
                              std::string_view added) const {
    const auto [front, back] = commonends(pos, removed, added);
    if (front == removed && front == added.size()) return std::nullopt;
    return Trimmed{pos + front, removed - front - back,
                   added.substr(front, added.size() - front - back)};
  }
  // Makes a trimmed replacement and records it; returns the bytes it removed when asked (the
  // history needs them), otherwise nothing.
  std::string commit(const Trimmed& t, bool wantgone) {
    const bool keep = onrecord(t.removed);
    std::string gone;
    if (wantgone || keep) copy(t.pos, t.removed, gone);
    apply(t.pos, t.removed, t.added);
    record(t.pos, keep ? (wantgone ? gone : std::move(gone)) : std::string(), t.removed,
           t.added.size());
    if (!wantgone) return {};
    return gone;
  }

  // Puts a replacement made by the user into the history.
  void remember(const Trimmed& t, std::string gone) {
    redos.clear();
    const std::uint64_t len = t.added.size();
    if (depth > 0) {
      if (!stepopen) undos.emplace_back();
      stepopen = true;
      undos.back().edits.push_back({t.pos, len, std::move(gone)});
      mergekind = Merge::none;
      return;
    }
    if (merging && !undos.empty() && mergekind != Merge::none) {
      Edit& e = undos.back().edits.back();
      if (mergekind == Merge::insert && t.removed == 0 && !t.added.empty() && !isbreak(t.added) &&
          t.pos == e.pos + e.len) {
        e.len += len;
        return;
      }
      const bool unit = t.removed == 1 || gone == "\r\n";
      if (mergekind == Merge::erase && t.added.empty() && unit && e.len == 0) {
        if (t.pos + t.removed == e.pos) { // Backspace
          e.pos = t.pos;
          e.text.insert(0, gone);
          return;
        }
        if (t.pos == e.pos) { // Delete
          e.text += gone;
          return;
        }
      }
    }
    undos.push_back(Step{});
    undos.back().edits.push_back({t.pos, len, std::move(gone)});
    mergekind = Merge::none;
    if (merging) {
      if (!t.added.empty() && !isbreak(t.added)) {
        mergekind = Merge::insert;
      } else if (t.added.empty()) {
        mergekind = Merge::erase;
      }
    }
  }

  // Undoes (or redoes) a step: every edit exchanges its bytes, last edit first for an undo.
  Range exchange(Step& step, bool backwards) {
    if (step.whole) {
      blocks.swap(*step.whole);
      reindex(0);
      unrecorded();
      return {0, size};
    }
    std::uint64_t lo = 0, hi = 0;
    bool any = false;
    const std::size_t n = step.edits.size();
    for (std::size_t k = 0; k < n; ++k) {
      Edit& e = step.edits[backwards ? n - 1 - k : k];
      std::string now;
      copy(e.pos, e.len, now);
      if (const auto t = trim(e.pos, e.len, e.text)) commit(*t, false);
      const std::uint64_t put = e.text.size();
      // The range so far, moved by this edit, and joined with what it put back.
      if (any) {
        if (lo >= e.pos + e.len) {
          lo = lo - e.len + put;
          hi = hi - e.len + put;
        } else if (hi > e.pos) {
          hi = std::max(hi, e.pos + e.len) - e.len + put;
        }
        lo = std::min(lo, e.pos);
        hi = std::max(hi, e.pos + put);
      } else {
        lo = e.pos;
        hi = e.pos + put;
        any = true;
      }
      e.len = put;
      // A swap, not a move: moving a short string into a long one keeps the long one's memory.
      e.text.swap(now);
    }
    return {lo, hi - lo};
  }

  std::size_t historybytes() const {
    std::size_t bytes = 0;
    for (const auto* list : {&undos, &redos})
      for (const Step& s : *list) {
        bytes += sizeof(Step) + s.edits.capacity() * sizeof(Edit);
        if (s.whole) {
          bytes += s.whole->capacity() * sizeof(Block);
          for (const Block& b : *s.whole)
            bytes += b.cap;
        }
        for (const Edit& e : s.edits)
          bytes += e.text.capacity();
      }
    return bytes;
  }
};

BlockText::BlockText() : d_(std::make_unique<Impl>()) {}
BlockText::~BlockText() = default;
BlockText::BlockText(BlockText&& other) noexcept
    : d_(std::exchange(other.d_, std::make_unique<Impl>())) {}
BlockText& BlockText::operator=(BlockText&& other) noexcept {
  d_.swap(other.d_);
  return *this;
}

std::uint64_t BlockText::size() const {
  return d_->size;
}

std::uint64_t BlockText::linecount() const {
  return d_->lfs + 1;
}

std::uint64_t BlockText::linestart(std::uint64_t line) const {
  line = std::min(line, d_->lfs);
  if (line == 0) return 0;
  const auto& blocks = d_->blocks;
  // The block that holds the line-th LF.
  const auto after =
      std::upper_bound(blocks.begin(), blocks.end(), line,
                       [](std::uint64_t l, const Block& b) { return l <= b.linebase; });
  const Block& b = *(after - 1);
  return b.start + afterlf(b.data.get(), b.size, line - b.linebase);
}

std::uint64_t BlockText::lineof(std::uint64_t offset) const {
  if (d_->blocks.empty()) return 0;
  offset = std::min(offset, d_->size);
  const Block& b = d_->blocks[d_->find(offset)];
  return b.linebase + countlf(b.data.get(), offset - b.start);
}

unsigned char BlockText::at(std::uint64_t pos) const {
  const Block& b = d_->blocks[d_->find(pos)];
  return static_cast<unsigned char>(b.data[pos - b.start]);
}

void BlockText::copy(std::uint64_t pos, std::uint64_t len, std::string& out) const {
  d_->copy(pos, len, out);
}

std::vector<std::string_view> BlockText::blocks() const {
  std::vector<std::string_view> out;
  out.reserve(d_->blocks.size());
  for (const Block& b : d_->blocks)
    out.push_back(b.view());
  return out;
}

std::vector<std::string_view> BlockText::blocks(std::uint64_t pos, std::uint64_t len) const {
  std::vector<std::string_view> out;
  d_->each(pos, len, [&](std::string_view v) { out.push_back(v); });
  return out;
}

void BlockText::replace(std::uint64_t pos, std::uint64_t removed, std::string_view added) {
  pos = std::min(pos, d_->size);
  removed = std::min(removed, d_->size - pos);
  const auto t = d_->trim(pos, removed, added);
  if (!t) return;
  std::string gone = d_->commit(*t, true);
  d_->remember(*t, std::move(gone));
}

void BlockText::assign(std::string_view text, bool record) {
  const auto t = d_->trim(0, d_->size, text);
  if (!record) clearundo();
  if (!t) return;
  std::string gone = d_->commit(*t, record);
  if (record) {
    const bool merging = d_->merging;
    d_->merging = false;
    d_->remember(*t, std::move(gone));
    d_->merging = merging;
  }
}

void BlockText::take(BlockText text, bool record) {
  Impl& d = *d_;
  std::vector<Block> old = std::exchange(d.blocks, std::move(text.d_->blocks));
  d.reindex(0);
  d.unrecorded();
  if (!record) {
    clearundo();
    return;
  }
  d.redos.clear();
  d.undos.push_back(Step{{}, std::move(old)});
  // A step of its own, also inside an open group: the group's later edits start another.
  d.stepopen = false;
  d.mergekind = Merge::none;
}

void BlockText::swap(BlockText& other) {
  Impl& a = *d_;
  Impl& b = *other.d_;
  std::swap(a.blocks, b.blocks);
  std::swap(a.size, b.size);
  std::swap(a.lfs, b.lfs);
  std::swap(a.undos, b.undos);
  std::swap(a.redos, b.redos);
  for (Impl* m : {&a, &b}) {
    m->stepopen = false;
    m->mergekind = Merge::none;
    if (!m->pending) {
      m->pending = true;
      ++m->serial;
    }
    m->droprecord();
  }
}

std::uint64_t BlockText::serial() const {
  return d_->serial;
}

const TextEdit& BlockText::lastedit() const {
  return d_->last;
}

bool BlockText::changing() const {
  return d_->pending;
}

bool BlockText::endchange() {
  const bool changed = d_->pending;
  d_->pending = false;
  return changed;
}

void BlockText::beginstep() {
  if (d_->depth++ == 0) d_->stepopen = false;
  d_->mergekind = Merge::none;
}

void BlockText::endstep() {
  if (d_->depth > 0 && --d_->depth == 0) d_->stepopen = false;
  d_->mergekind = Merge::none;
}

void BlockText::setmerge(bool merging) {
  d_->merging = merging;
}

void BlockText::breakmerge() {
  d_->mergekind = Merge::none;
}

bool BlockText::canundo() const {
  return !d_->undos.empty();
}

bool BlockText::canredo() const {
  return !d_->redos.empty();
}

std::optional<BlockText::Range> BlockText::undo() {
  Impl& d = *d_;
  d.mergekind = Merge::none;
  d.stepopen = false;
  if (d.undos.empty()) return std::nullopt;
  Step step = std::move(d.undos.back());
  d.undos.pop_back();
  const Range range = d.exchange(step, true);
  d.redos.push_back(std::move(step));
  return range;
}

std::optional<BlockText::Range> BlockText::redo() {
  Impl& d = *d_;
  d.mergekind = Merge::none;
  d.stepopen = false;
  if (d.redos.empty()) return std::nullopt;
  Step step = std::move(d.redos.back());
  d.redos.pop_back();
  const Range range = d.exchange(step, false);
  d.undos.push_back(std::move(step));
  return range;
}

void BlockText::clearundo() {
  std::vector<Step>().swap(d_->undos);
  std::vector<Step>().swap(d_->redos);
  d_->stepopen = false;
  d_->mergekind = Merge::none;
}

std::size_t BlockText::footprint() const {
  std::size_t bytes = d_->blocks.capacity() * sizeof(Block);
  for (const Block& b : d_->blocks)
    bytes += b.cap;
  return bytes + historybytes() + d_->last.removed.capacity();
}

std::size_t BlockText::historybytes() const {
  return d_->historybytes();
}

// --- Builder ---------------------------------------------------------------------------------

struct BlockText::Builder::State {
  std::vector<Block> blocks;
  // Room asked for beyond a block is read here and then cut into blocks.
  BlockMemory staging;
  std::size_t stagingsize = 0;
  ChunkCarver carver;
  bool staged = false;

  // A block that was left part full before its room was used gives the rest back.
  void close() {
    if (blocks.empty()) return;
    Block& b = blocks.back();
    if (b.size == 0) {
      blocks.pop_back();
    } else if (b.cap - b.size > b.cap / 4) {
      b.reallocate(b.size, b.size);
    }
  }
};

BlockText::Builder::Builder() : s_(std::make_unique<State>()) {}
BlockText::Builder::~Builder() = default;

std::span<char> BlockText::Builder::room(std::size_t minimum) {
  State& s = *s_;
  minimum = std::max<std::size_t>(minimum, 1);
  if (minimum > kTarget) {
    if (s.stagingsize < minimum) {
      s.staging = allocate(minimum);
      s.stagingsize = minimum;
    }
    s.staged = true;
    return {s.staging.get(), s.stagingsize};
  }
  s.staged = false;
  if (s.blocks.empty() || s.blocks.back().cap - s.blocks.back().size < minimum) {
    s.close();
    Block b;
    b.data = s.carver.take(kTarget);
    b.cap = kTarget;
    s.blocks.push_back(std::move(b));
  }
  Block& b = s.blocks.back();
  return {b.data.get() + b.size, std::size_t{b.cap} - b.size};
}

void BlockText::Builder::filled(std::size_t n) {
  State& s = *s_;
  if (s.staged) {
    s.staged = false;
    append({s.staging.get(), n});
    return;
  }
  if (n == 0 || s.blocks.empty()) return;
  Block& b = s.blocks.back();
  b.lfs += static_cast<std::uint32_t>(countlf(b.data.get() + b.size, n));
  b.size += static_cast<std::uint32_t>(n);
}

void BlockText::Builder::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::span<char> into = room(1);
    const std::size_t n = std::min(into.size(), bytes.size());
    std::memcpy(into.data(), bytes.data(), n);
    filled(n);
    bytes.remove_prefix(n);
  }
}

BlockText BlockText::Builder::finish() {
  State& s = *s_;
  s.close();
  BlockText text;
  Impl& d = *text.d_;
  d.blocks = std::move(s.blocks);
  d.reindex(0);
  // Parts of odd sizes may have left small blocks side by side.
  for (std::size_t k = 0; k + 1 < d.blocks.size();) {
    if (!d.join(k)) ++k;
  }
  s_ = std::make_unique<State>();
  return text;
}

} // namespace engine

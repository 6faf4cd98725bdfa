#include "engine/textmodel.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Free room kept behind the text: typing fills it, so the buffer is rarely regrown.
std::size_t slackfor(std::size_t size) {
  return std::max<std::size_t>(64 * 1024, size / 16);
}

// How many characters two texts share at their start, and then at their end (not overlapping
// the start): what an edit left untouched around the part it changed.
struct CommonEnds {
  std::size_t front = 0;
  std::size_t back = 0;
};
CommonEnds commonends(std::string_view old, std::string_view now) {
  CommonEnds ends;
  const std::size_t common = std::min(old.size(), now.size());
  while (ends.front < common && old[ends.front] == now[ends.front])
    ++ends.front;
  while (ends.back < common - ends.front &&
         old[old.size() - 1 - ends.back] == now[now.size() - 1 - ends.back])
    ++ends.back;
  return ends;
}

// Gives a string's memory back; assigning an empty string may keep it.
void release(std::string& s) {
  std::string().swap(s);
}

} // namespace

SplitText TextModel::pieces() const {
  return {{buf_.data(), gapstart_}, {buf_.data() + gapend_, buf_.size() - gapend_}};
}

const std::string& TextModel::text() {
  movegap(size());
  // The gap leaves the string's size but stays in its capacity, ready for the next edit.
  buf_.resize(gapstart_);
  gapend_ = gapstart_;
  return buf_;
}

void TextModel::movegap(std::size_t pos) {
  if (gapstart_ == gapend_) { // an empty gap is anywhere at no cost
    gapstart_ = gapend_ = pos;
  } else if (pos < gapstart_) {
    const std::size_t n = gapstart_ - pos;
    std::memmove(buf_.data() + gapend_ - n, buf_.data() + pos, n);
    gapstart_ -= n;
    gapend_ -= n;
  } else if (pos > gapstart_) {
    const std::size_t n = pos - gapstart_;
    std::memmove(buf_.data() + gapstart_, buf_.data() + gapend_, n);
    gapstart_ += n;
    gapend_ += n;
  }
}

// Makes room for at least `need` bytes in the gap: first from the room the string has
// reserved (only as much as the text's slack, so that memory is touched as it is needed),
// otherwise in a new buffer.
void TextModel::makeroom(std::size_t need) {
  if (gapend_ - gapstart_ >= need) return;
  const std::size_t tailsize = buf_.size() - gapend_;
  const std::size_t textsize = size();
  std::size_t want = textsize + need + slackfor(textsize + need);
  if (textsize + need <= buf_.capacity()) {
    want = std::min(want, buf_.capacity());
    buf_.resize(want);
    std::memmove(buf_.data() + want - tailsize, buf_.data() + gapend_, tailsize);
  } else {
    std::string grown;
    grown.reserve(want);
    grown.append(buf_.data(), gapstart_);
    grown.resize(want - tailsize);
    grown.append(buf_.data() + gapend_, tailsize);
    buf_.swap(grown);
  }
  gapend_ = want - tailsize;
}

void TextModel::replace(std::size_t pos, std::size_t removed, std::string_view added) {
  movegap(pos);
  const std::string_view old(buf_.data() + gapend_, removed);
  const auto [front, back] = commonends(old, added);
  if (front == old.size() && front == added.size()) return;

  const std::size_t oldsize = old.size() - front - back;
  added = added.substr(front, added.size() - front - back);
  movegap(pos + front);
  // The removed characters now start at the gap's end.
  std::string gone;
  if (onrecord(oldsize)) gone.assign(buf_.data() + gapend_, oldsize);
  gapend_ += oldsize;
  makeroom(added.size());
  std::memcpy(buf_.data() + gapstart_, added.data(), added.size());
  gapstart_ += added.size();
  record(pos + front, std::move(gone), oldsize, added.size());
}

void TextModel::assign(std::string text) {
  movegap(size());
  const std::string_view old(buf_.data(), gapstart_);
  const auto [front, back] = commonends(old, text);
  if (front == old.size() && front == text.size()) return;

  const std::size_t oldsize = old.size() - front - back;
  std::string gone;
  if (onrecord(oldsize)) gone.assign(old.substr(front, oldsize));
  const std::size_t added = text.size() - front - back;
  buf_.swap(text);
  release(text); // the old text, before the record below may need memory of its own
  gapstart_ = gapend_ = buf_.size();
  record(front, std::move(gone), oldsize, added);
}

bool TextModel::endchange() {
  const bool changed = pending_;
  pending_ = false;
  return changed;
}

std::size_t TextModel::footprint() const {
  return buf_.capacity() + last_.removed.capacity();
}

std::size_t TextModel::capacityfor(std::size_t size) {
  return size + slackfor(size);
}

bool TextModel::onrecord(std::size_t removedsize) const {
  // An open change that went off record stays off it.
  return removedsize <= kMaxRecorded && (!pending_ || last_.serial == serial_);
}

void TextModel::droprecord() {
  last_.pos = 0;
  release(last_.removed);
  last_.added = 0;
  last_.serial = 0; // never a version after a change
}

// A change that arrives while another is open is merged into its record, so that the record
// leads from the text before the first to the text after the second.
void TextModel::record(std::size_t pos, std::string removed, std::size_t removedsize,
                       std::size_t added) {
  const bool keep = onrecord(removedsize);
  if (!pending_) {
    pending_ = true;
    ++serial_;
    if (!keep) {
      droprecord();
      return;
    }
    last_.pos = pos;
    last_.removed = std::move(removed);
    last_.added = added;
    last_.serial = serial_;
    return;
  }
  if (!keep) {
    droprecord();
    return;
  }
  // The first change led from T0 to T1, this one from T1 to the current text.
  const SplitText now = pieces();
  const std::size_t p1 = last_.pos, a1 = last_.added;
  const std::size_t r2 = removed.size();
  const std::size_t from = std::min(p1, pos);
  const std::size_t to = std::max(p1 + a1, pos + r2); // the span of both, in T1
  auto readt1 = [&](std::size_t at, std::size_t end, std::string& out) {
    while (at < end) {
      std::size_t n;
      if (at < pos) {
        n = std::min(end, pos) - at;
        now.copy(at, n, out);
      } else if (at < pos + r2) {
        n = std::min(end, pos + r2) - at;
        out.append(removed, at - pos, n);
      } else {
        n = end - at;
        now.copy(at - r2 + added, n, out);
      }
      at += n;
    }
  };
  std::string removed0;
  readt1(from, p1, removed0);
  removed0 += last_.removed;
  readt1(p1 + a1, to, removed0);
  if (removed0.size() > kMaxRecorded) {
    droprecord();
    return;
  }
  last_.pos = from;
  last_.removed = std::move(removed0);
  last_.added = to - from + added - r2;
}

std::size_t pieceend(std::string_view text, std::size_t at, std::size_t piece) {
  if (text.size() - at <= piece) return text.size();
  std::size_t end = at + piece;
  if (text[end - 1] == '\r' && text[end] == '\n') ++end;
  return end;
}

} // namespace engine

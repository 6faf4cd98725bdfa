#include "engine/replace.h"

#include "engine/memotext.h"

#include "engine/counting.h"
#include "engine/detail/kernels.h"
#include "engine/detail/utf8.h"
#include "engine/findnext.h"

#include <algorithm>

namespace engine {

using detail::bytes;
using detail::kernels;

namespace {

// Room for the result of a replacement, so that it is written once: the text's size when To is
// no longer than From, an eighth more otherwise (the result grows only where From occurs).
std::size_t resultroom(std::size_t textsize, std::string_view from, std::string_view to) {
  return to.size() <= from.size() ? textsize : textsize + textsize / 8;
}

// The encoding a replacement of From has to read the text in. An ASCII byte is a character of
// its own in UTF-8 text, never part of a sequence: a From of ASCII alone matches exactly where
// its bytes stand, never inside a character, so the byte path gives the UTF-8 result at its
// own speed.
Encoding readingfor(std::string_view from, Encoding encoding) {
  const bool ascii = std::all_of(from.begin(), from.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? Encoding::windows1252 : encoding;
}

} // namespace

SequenceReplacer::SequenceReplacer(std::string_view from, std::string_view to, bool matchcase,
                                   Encoding encoding)
    : encoding_(readingfor(from, encoding)), from_(matchcase ? std::string(from) : foldcase(from)),
      to_(to), matchcase_(matchcase) {}

// UTF-8: pending_ holds the bytes not decided yet, after up to 3 bytes already out that tell
// whether a match may start at the first of them.
void SequenceReplacer::feed8(std::string_view chunk, std::string& out) {
  pending_.append(chunk);
  const detail::Needle needle(from_, matchcase_);
  const std::size_t done =
      detail::replace8(detail::bytes(pending_), pending_.size(), context_, needle, to_, out, false);
  const std::size_t keep = std::min<std::size_t>(done, 3);
  pending_.erase(0, done - keep);
  context_ = keep;
}

// pending_ holds the last characters fed that may still begin a match, fewer than From's
// length. They are joined to the beginning of the next piece so that a match across the cut
// is found exactly as in the whole text.
void SequenceReplacer::feed(std::string_view chunk, std::string& out) {
  const std::size_t m = from_.size();
  if (m == 0) {
    out.append(chunk);
    return;
  }
  if (encoding_ == Encoding::utf8) {
    feed8(chunk, out);
    return;
  }
  const detail::Needle needle(from_, matchcase_);
  const detail::Kernels& k = kernels();
  std::size_t skip = 0;
  if (!pending_.empty()) {
    const std::size_t t = pending_.size();
    seam_.assign(pending_);
    seam_.append(chunk.substr(0, m - 1));
    const std::size_t used = k.replace(bytes(seam_), seam_.size(), needle, to_, out);
    if (chunk.size() < m - 1) {
      pending_.assign(seam_, used);
      return;
    }
    // Every start inside the pending characters is settled now; a match may have reached
    // into the piece.
    skip = used - t;
    pending_.clear();
  }
  const std::string_view rest = chunk.substr(skip);
  const std::size_t used = k.replace(bytes(rest), rest.size(), needle, to_, out);
  pending_.assign(rest.substr(used));
}

void SequenceReplacer::finish(std::string& out) {
  if (encoding_ == Encoding::utf8 && !from_.empty()) {
    const detail::Needle needle(from_, matchcase_);
    detail::replace8(detail::bytes(pending_), pending_.size(), context_, needle, to_, out, true);
    pending_.clear();
    context_ = 0;
    return;
  }
  out += pending_;
  pending_.clear();
}

void replaceseq(std::string_view text, std::string_view from, std::string_view to, bool matchcase,
                std::string& out) {
  out.clear();
  // An empty From would match everywhere and drop the text; there is nothing to replace.
  if (from.empty() || text.size() < from.size()) {
    out.assign(text);
    return;
  }
  const detail::Needle needle(from, matchcase);
  reservetext(out, resultroom(text.size(), from, to));
  const std::size_t used = kernels().replace(bytes(text), text.size(), needle, to, out);
  out.append(text.substr(used));
}

void replaceseq(std::string_view text, std::string_view from, std::string_view to, bool matchcase,
                Encoding encoding, std::string& out) {
  if (readingfor(from, encoding) == Encoding::windows1252 || text.size() < from.size()) {
    replaceseq(text, from, to, matchcase, out);
    return;
  }
  out.clear();
  reservetext(out, text.size());
  const detail::Needle needle(from, matchcase);
  detail::replace8(bytes(text), text.size(), 0, needle, to, out, true);
}

std::string replaceseq(std::string_view text, std::string_view from, std::string_view to,
                       bool matchcase, Encoding encoding) {
  std::string out;
  replaceseq(text, from, to, matchcase, encoding, out);
  return out;
}

std::string replaceseq(std::string_view text, std::string_view from, std::string_view to,
                       bool matchcase) {
  std::string out;
  replaceseq(text, from, to, matchcase, out);
  return out;
}

void replaceseq(SplitText text, std::string_view from, std::string_view to, bool matchcase,
                std::string& out) {
  std::string_view whole;
  if (text.single(whole)) {
    replaceseq(whole, from, to, matchcase, out);
    return;
  }
  out.clear();
  reservetext(out, resultroom(text.size(), from, to));
  SequenceReplacer replacer(from, to, matchcase);
  for (std::string_view piece : text.pieces())
    replacer.feed(piece, out);
  replacer.finish(out);
}

std::optional<std::string> replaceall(SplitText text, std::string_view from, std::string_view to,
                                      bool matchcase) {
  if (findnext(text, 0, from, matchcase) == kNotFound) return std::nullopt;
  std::string result;
  replaceseq(text, from, to, matchcase, result);
  return result;
}

BlockText replacedmodel(SplitText text, std::string_view from, std::string_view to, bool matchcase,
                        Encoding encoding) {
  // Slices small enough for the two buffers to stay in the cache.
  constexpr std::size_t kSlice = 256 * 1024;
  SequenceReplacer replacer(from, to, matchcase, encoding);
  CrlfParts lines;
  BlockText::Builder builder;
  std::string replaced, made;
  auto pass = [&] {
    made.clear();
    lines.add(replaced, made);
    builder.append(made);
    replaced.clear();
  };
  for (std::string_view piece : text.pieces()) {
    while (!piece.empty()) {
      const std::string_view slice = piece.substr(0, kSlice);
      piece.remove_prefix(slice.size());
      replacer.feed(slice, replaced);
      pass();
    }
  }
  replacer.finish(replaced);
  pass();
  made.clear();
  lines.finish(made);
  builder.append(made);
  return builder.finish();
}

std::optional<BlockText> replaceallmodel(SplitText text, std::string_view from, std::string_view to,
                                         bool matchcase, Encoding encoding) {
  if (findnext(text, 0, from, matchcase, encoding) == kNotFound) return std::nullopt;
  return replacedmodel(text, from, to, matchcase, encoding);
}

} // namespace engine

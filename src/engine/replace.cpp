#include "engine/replace.h"

#include "engine/counting.h"

namespace engine {

namespace {

bool matches(std::string_view piece, std::string_view from, bool matchcase) {
  if (matchcase) return piece == from;
  for (std::size_t k = 0; k < from.size(); ++k)
    if (foldcase(static_cast<unsigned char>(piece[k])) != static_cast<unsigned char>(from[k]))
      return false;
  return true;
}

} // namespace

SequenceReplacer::SequenceReplacer(std::string_view from, std::string_view to, bool matchcase)
    : from_(matchcase ? std::string(from) : foldcase(from)), to_(to), matchcase_(matchcase) {}

void SequenceReplacer::feed(std::string_view chunk, std::string& out) {
  const std::size_t m = from_.size();
  if (m == 0) {
    out.append(chunk);
    return;
  }
  std::string buffer = pending_;
  buffer.append(chunk);
  std::size_t i = 0;
  while (i + m <= buffer.size()) {
    if (matches(std::string_view(buffer).substr(i, m), from_, matchcase_)) {
      out += to_;
      i += m;
    } else {
      out += buffer[i];
      ++i;
    }
  }
  pending_.assign(buffer, i);
}

void SequenceReplacer::finish(std::string& out) {
  out += pending_;
  pending_.clear();
}

void replaceseq(std::string_view text, std::string_view from, std::string_view to, bool matchcase,
                std::string& out) {
  out.clear();
  SequenceReplacer replacer(from, to, matchcase);
  replacer.feed(text, out);
  replacer.finish(out);
}

std::string replaceseq(std::string_view text, std::string_view from, std::string_view to,
                       bool matchcase) {
  std::string out;
  replaceseq(text, from, to, matchcase, out);
  return out;
}

} // namespace engine

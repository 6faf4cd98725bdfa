/*
 * Decides each input's encoding and carries text between the engine and the streams. TextSource's
 * constructor settles the encoding and the count of mark bytes to skip. Each next() then pulls raw
 * pieces through raw(), which hands out the held first bytes before reading on and drops the mark,
 * and decodes UTF-16 to UTF-8 on the way. TextSink writes the mark before its first output and
 * encodes UTF-16 again. finish() must come last.
 */
#include "cli/textstream.h"

#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

// A failing fstat counts as not regular, so the input is judged by its first bytes.
bool isregularfile(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

engine::FileEncoding markof(std::string_view head) {
  const engine::FileEncoding bymark = engine::decideencoding(head.substr(0, 3));
  // Only an encoding with a nonzero mark length counts as found; any other gives UTF-8.
  return engine::bomlength(bymark) > 0 ? bymark : engine::FileEncoding::utf8;
}

} // namespace

TextSource::TextSource(InputFile& input, std::span<char> buffer, EncodingChoice choice)
    : input_(input), buffer_(buffer) {
  // On an input error nothing is read, and the encoding stays UTF-8.
  if (input.error() != 0) return;
  if (choice == EncodingChoice::windows1252) {
    encoding_ = engine::FileEncoding::windows1252;
    return;
  }
  if (choice == EncodingChoice::automatic && !input.isstandardinput() &&
      isregularfile(input.fd())) {
    engine::EncodingDecider decider;
    for (;;) {
      const std::string_view piece = input.read(buffer);
      if (piece.empty()) break;
      decider.feed(piece);
    }
    if (input.error() != 0) return;
    // If the rewind fails, the encoding stays UTF-8 and no mark is skipped.
    if (::lseek(input.fd(), 0, SEEK_SET) == 0) {
      encoding_ = decider.result();
      skip_ = engine::bomlength(encoding_);
    }
  } else {
    // The mark, if any, is in the first 3 bytes; a pipe may give them one at a time.
    while (prefix_.size() < 3) {
      const std::string_view piece = input.read(buffer);
      if (piece.empty()) break;
      prefix_.append(piece);
    }
    // With no bytes held, raw() reads from the input from its first call.
    prefixdone_ = prefix_.empty();
    encoding_ = markof(prefix_);
    // A UTF-16 mark is then kept as UTF-8 text, with nothing skipped.
    if (choice == EncodingChoice::utf8 && encoding_ != engine::FileEncoding::utf8bom)
      encoding_ = engine::FileEncoding::utf8;
    skip_ = engine::bomlength(encoding_);
  }
  if (encoding_ == engine::FileEncoding::utf16le || encoding_ == engine::FileEncoding::utf16be)
    decoder_.emplace(encoding_ == engine::FileEncoding::utf16be);
}

// The next piece of bytes without the mark; false at the end of the input.
bool TextSource::raw(std::string_view& piece) {
  if (!prefixdone_) {
    prefixdone_ = true;
    piece = prefix_;
  } else {
    piece = input_.read(buffer_);
  }
  if (piece.empty()) return false;
  // A mark can span pieces: 3 mark bytes arriving as 2 and then 1 are dropped as 2 and then 1.
  const std::size_t drop = std::min(skip_, piece.size());
  skip_ -= drop;
  piece.remove_prefix(drop);
  return true;
}

std::string_view TextSource::next() {
  std::string_view piece;
  while (!ended_ && input_.error() == 0) {
    ended_ = !raw(piece);
    if (!decoder_) {
      if (!piece.empty()) return piece;
      continue; // the end, or a piece of the mark alone
    }
    decoded_.clear();
    if (ended_) {
      // After a read failure the decoder's held bytes are not flushed.
      if (input_.error() == 0) decoder_->finish(decoded_);
      return decoded_;
    }
    decoder_->feed(piece, decoded_);
    // A piece can decode to nothing, such as a lone byte of a UTF-16 unit, so the loop reads on.
    if (!decoded_.empty()) return decoded_;
  }
  return {};
}

TextSink::TextSink(Output& output, engine::FileEncoding encoding)
    : output_(output), encoding_(encoding) {
  if (encoding == engine::FileEncoding::utf16le || encoding == engine::FileEncoding::utf16be)
    encoder_.emplace(encoding == engine::FileEncoding::utf16be);
}

bool TextSink::put(std::string_view text) {
  if (!started_) {
    started_ = true;
    // The mark goes out even for an empty text, as it came in.
    const std::string mark = engine::fromtext("", encoding_);
    if (!mark.empty() && !output_.put(mark)) return false;
  }
  if (!encoder_) return output_.put(text);
  encoded_.clear();
  encoder_->feed(text, encoded_);
  return output_.put(encoded_);
}

bool TextSink::finish(bool oddtail) {
  // This writes the mark even when put() was never called.
  if (!put("")) return false;
  if (!encoder_) return true;
  encoded_.clear();
  encoder_->finish(encoded_, oddtail);
  return output_.put(encoded_);
}

std::optional<std::string> argumenttext(std::string_view text, engine::Encoding encoding) {
  if (encoding == engine::Encoding::utf8) return std::string(text);
  std::string out;
  // The result is nullopt when the conversion fails.
  if (!engine::utf8tocp1252(text, out)) return std::nullopt;
  return out;
}

} // namespace cli

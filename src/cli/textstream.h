#pragma once
// What an input's bytes are and how they reach the engine: the encoding of each input (given
// on the command line, or decided by the engine's rule), the byte order mark kept apart, and
// UTF-16 read as UTF-8; and converted text written back in the input's encoding and mark.
#include "cli/rawio.h"
#include "engine/encoding.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cli {

enum class EncodingChoice { automatic, utf8, windows1252 };

// The text of one input, a piece at a time.
class TextSource {
public:
  // A named regular file is read through once to decide its encoding (automatic), then read
  // again from its start; any other input is known by its first bytes (a byte order mark) and
  // is UTF-8 otherwise, so a pipe is read once, in flat memory. With UTF-8 given, a UTF-8 mark
  // is still kept apart; with Windows-1252 given, every byte is a character.
  TextSource(InputFile& input, std::span<char> buffer, EncodingChoice choice);
  engine::FileEncoding encoding() const { return encoding_; }
  engine::Encoding textencoding() const { return engine::textencoding(encoding_); }
  // The next piece of text; empty at the end and after a failure (input.error() tells).
  std::string_view next();
  // At the end: a UTF-16 input had an odd length (its last byte is in the text alone).
  bool oddtail() const { return decoder_ && decoder_->oddtail(); }

private:
  bool raw(std::string_view& piece);

  InputFile& input_;
  std::span<char> buffer_;
  engine::FileEncoding encoding_ = engine::FileEncoding::utf8;
  std::string prefix_; // bytes read to find the mark, given out first
  bool prefixdone_ = true;
  std::size_t skip_ = 0; // bytes of the mark still to leave out
  std::optional<engine::Utf16Decoder> decoder_;
  std::string decoded_;
  bool ended_ = false;
};

// Converted text on its way out: the mark first, UTF-16 encoded again.
class TextSink {
public:
  TextSink(Output& output, engine::FileEncoding encoding);
  bool put(std::string_view text);
  // oddtail: the input's TextSource::oddtail(), so that its last byte goes back alone.
  bool finish(bool oddtail = false);

private:
  Output& output_;
  engine::FileEncoding encoding_;
  bool started_ = false;
  std::optional<engine::Utf16Encoder> encoder_;
  std::string encoded_;
};

// Text given on the command line (UTF-8, the terminal's) as the input's text: unchanged for
// UTF-8 text, the Windows-1252 bytes for Windows-1252 text, or nothing when it has none.
std::optional<std::string> argumenttext(std::string_view text, engine::Encoding encoding);

} // namespace cli

#pragma once
// A text file as a panel holds it and as it goes back to disk: its encoding, its byte order
// mark and its line ends are remembered when it is read, so that writing the panel's text in
// the same format gives the file's bytes again.
//
// The panel's text is UTF-8 with CR LF at every line break. Reading turns each CR LF, lone LF
// and lone CR of the file into one CR LF; writing turns each CR LF into the file's line end.
// So a file with one line-end style comes back byte for byte, and a mixed one comes back in
// its most frequent style.
#include "engine/encoding.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

enum class LineEnd { crlf, lf, cr };

struct FileFormat {
  FileEncoding encoding = FileEncoding::utf8;
  LineEnd lineend = LineEnd::crlf;
  // UTF-16 only: the file had an odd length, so the panel's last byte is the file's last byte
  // as it was, not a character (Utf16Decoder::oddtail()). A window that changes the end of the
  // text clears it.
  bool oddtail = false;
  friend bool operator==(const FileFormat&, const FileFormat&) = default;
};

// The status bar's words for a format: "UTF-8 · CR LF", "Windows-1252 · LF", "UTF-8 BOM · LF",
// "UTF-16 LE · CR LF"... (the dot is U+00B7, in UTF-8).
std::string formatname(const FileFormat& format);
std::string_view encodinglabel(FileEncoding encoding);
std::string_view lineendlabel(LineEnd lineend);

// How many line ends of each style a text has.
struct LineEndCounts {
  std::uint64_t crlf = 0;
  std::uint64_t lf = 0;
  std::uint64_t cr = 0;
  // The most frequent style. A tie between the leaders, and a text with no line end at all,
  // give CR LF: the panel's own line end, so that such a file saves as the panel shows it and
  // the rule stays one sentence in the help. A text without line ends writes the same bytes
  // whatever the choice.
  LineEnd mostfrequent() const;
};

// Where converted bytes go: called with each finished run of output, in order. The view is
// valid only during the call.
using ByteSink = std::function<void(std::string_view)>;

// A file's bytes made panel text, fed in parts cut anywhere (inside a mark, a UTF-16 unit, a
// UTF-8 sequence, between CR and LF). The encoding is decided before (decideencoding or
// EncodingDecider over the whole file, or the user's choice): the UTF-8 rule needs the whole
// file. What the parts decode to goes to the sink as it is decided, through a buffer of fixed
// size, so a file of any size is read in bounded memory.
//
// - A UTF-8 mark is removed when the encoding is UTF-8 (with or without mark: format() then
//   says which); a UTF-16 mark is removed when it is that encoding's own. Windows-1252 has no
//   mark: bytes that look like one are characters.
// - UTF-8 text goes through as it is, odd bytes included; Windows-1252 becomes UTF-8, one
//   character for each byte; UTF-16 becomes UTF-8 as textof() converts it (an unpaired
//   surrogate as its three-byte form, the last byte of an odd-length text as it is).
// - NUL bytes are text like any other.
class FileDecoder {
public:
  FileDecoder(FileEncoding encoding, ByteSink sink);
  ~FileDecoder();
  FileDecoder(const FileDecoder&) = delete;
  FileDecoder& operator=(const FileDecoder&) = delete;

  void feed(std::string_view bytes);
  // The file has ended: what was held back (a CR, an unfinished sequence, a short mark) goes
  // out.
  void finish();

  // After finish(): the file's format, its line ends the most frequent style.
  FileFormat format() const;
  const LineEndCounts& lineends() const;
  // Bytes of panel text given to the sink so far.
  std::uint64_t written() const;

private:
  struct State;
  std::unique_ptr<State> s_;
};

// The format of a file fed in parts, without decoding it: the encoding decideencoding() gives
// and the line ends as FileDecoder would count them in that encoding.
class FormatDetector {
public:
  FormatDetector();
  ~FormatDetector();
  FormatDetector(const FormatDetector&) = delete;
  FormatDetector& operator=(const FormatDetector&) = delete;

  void feed(std::string_view bytes);
  // Valid after the last part; may be asked more than once.
  FileFormat result() const;

private:
  struct State;
  std::unique_ptr<State> s_;
};

FileFormat detectformat(std::string_view bytes);

// A panel's text made a file's bytes in a format, fed in pieces cut anywhere: the mark first,
// each CR LF as the format's line end (a lone CR or LF, which a panel does not normally hold,
// as it is), the characters in the format's encoding. An odd byte of the text goes back as the
// same byte in UTF-8 and Windows-1252; in UTF-16 it is its Windows-1252 character, except for
// the odd tail the format names.
//
// A character that Windows-1252 cannot hold stops a Windows-1252 encoder: cannothold() is then
// true, unheldat() gives the character's offset in the text, and nothing more goes to the sink.
// What went before is incomplete; the caller drops it and asks the user what to do (never
// write a "?" in the character's place).
class FileEncoder {
public:
  FileEncoder(const FileFormat& format, ByteSink sink);
  ~FileEncoder();
  FileEncoder(const FileEncoder&) = delete;
  FileEncoder& operator=(const FileEncoder&) = delete;

  void feed(std::string_view text);
  void finish();

  bool cannothold() const;
  std::uint64_t unheldat() const;
  // Bytes given to the sink so far.
  std::uint64_t written() const;

private:
  struct State;
  std::unique_ptr<State> s_;
};

// The offset of the first character of a panel's text that Windows-1252 cannot hold, or npos:
// the question a save asks before it writes a Windows-1252 file.
std::size_t firstunheld(std::string_view text);

} // namespace engine

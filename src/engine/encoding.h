#pragma once
// The two encodings the engine reads, and how a text that comes from outside is given one.
//
// In UTF-8 text a character is a well-formed sequence or, where the bytes form none, a single
// odd byte that counts as its Windows-1252 character and equals only itself. So every text
// that Windows-1252 can hold counts the same in both encodings, and a cut or damaged file
// still counts without a byte being dropped or merged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum class Encoding { windows1252, utf8 };

// What the bytes of a file were found to be.
enum class FileEncoding { windows1252, utf8, utf8bom, utf16le, utf16be };

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The encoding of a whole byte text, in this order: a UTF-8 byte order mark; a UTF-16 one (LE
// or BE); UTF-8 when the text has no odd byte or its well-formed multi-byte sequences
// outnumber its odd bytes; Windows-1252 otherwise.
FileEncoding decideencoding(std::string_view bytes);

// The same decision over a text that arrives in pieces: result() after the last piece equals
// decideencoding() of their concatenation, wherever the cuts fall.
class EncodingDecider {
public:
  void feed(std::string_view chunk);
  FileEncoding result() const;

private:
  void tally(std::string_view text);

  std::string head_;    // the first 3 bytes, for the byte order marks
  std::string pending_; // the last bytes when they may still begin a sequence
  std::string seam_;
  std::uint64_t sequences_ = 0;
  std::uint64_t odd_ = 0;
};

// UTF-16 (without its mark) to UTF-8 and back, a piece at a time: the output of every piece
// followed by finish() equals the whole-text conversion.
class Utf16Decoder {
public:
  explicit Utf16Decoder(bool bigendian) : bigendian_(bigendian) {}
  void feed(std::string_view bytes, std::string& out);
  void finish(std::string& out);
  // After finish(): the input had an odd length, so the text's last byte is the input's last
  // byte as it was, not a unit. An encoder needs to know it to give that byte back alone.
  bool oddtail() const { return oddtail_; }

private:
  bool bigendian_;
  bool oddtail_ = false;
  std::string pending_;
};
class Utf16Encoder {
public:
  explicit Utf16Encoder(bool bigendian) : bigendian_(bigendian) {}
  void feed(std::string_view text, std::string& out);
  // oddtail: the text's last byte, if it is a single byte, goes out alone, as the last byte
  // of an odd-length input (Utf16Decoder::oddtail()).
  void finish(std::string& out, bool oddtail = false);

private:
  bool bigendian_;
  std::string pending_;
};

// The length of the byte order mark the encoding begins with (0, 2 or 3).
std::size_t bomlength(FileEncoding encoding);

// The engine's encoding for the text that textof() gives.
inline Encoding textencoding(FileEncoding encoding) {
  return encoding == FileEncoding::windows1252 ? Encoding::windows1252 : Encoding::utf8;
}

// The text to count: the bytes without their mark, UTF-16 converted to UTF-8. A UTF-16 unit
// that is an unpaired surrogate is written as its three-byte form, which is odd bytes in
// UTF-8, and the last byte of an odd-length UTF-16 text stays as it is; fromtext() gives both
// back when told that the bytes had an odd length (oddutf16tail()).
std::string textof(std::string_view bytes, FileEncoding encoding);
// Whether textof() kept a last single byte of these UTF-16 bytes.
bool oddutf16tail(std::string_view bytes, FileEncoding encoding);
// The bytes of a text in the file's encoding, mark included: the inverse of textof().
std::string fromtext(std::string_view text, FileEncoding encoding, bool oddtail = false);

// UTF-16 (without mark) to UTF-8 and back, as textof() and fromtext() convert it.
std::string utf16toutf8(std::string_view bytes, bool bigendian);
std::string utf8toutf16(std::string_view text, bool bigendian, bool oddtail = false);

// The character of a Windows-1252 byte; the five bytes the code page leaves undefined are the
// characters of the same value.
char32_t cp1252char(unsigned char byte);

// Windows-1252 to UTF-8: every byte becomes one character (the five bytes the code page
// leaves undefined become U+0081, U+008D, U+008F, U+0090 and U+009D).
std::string cp1252toutf8(std::string_view text);
// UTF-8 to Windows-1252, character by character; false (and out unspecified) when a
// character has no Windows-1252 byte. An odd byte stays the same byte.
bool utf8tocp1252(std::string_view text, std::string& out);

const char* encodingname(FileEncoding encoding);

} // namespace engine

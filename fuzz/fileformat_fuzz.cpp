// Files read into panel text and written back: the input is a file, read in its detected
// format or in one the first byte forces, in parts cut from the second byte. The text must be
// what the engine's whole-text conversions give, whatever the cuts; written back in its format
// it must read as the same text, and be the file itself when the file was read in its detected
// format and has one line-end style. Windows-1252 must refuse exactly the texts it cannot hold.
//
// Input: byte 0 chooses the encoding (0 to 4 force one, anything else detects it), byte 1 seeds
// the cuts, the rest is the file.
#include "check.h"
#include "engine/encoding.h"
#include "engine/fileformat.h"
#include "engine/memotext.h"
#include "enginecase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using engine::FileEncoding;
using engine::FileFormat;

struct Read {
  std::string text;
  FileFormat format;
  engine::LineEndCounts counts;
};

Read decode(const std::vector<std::string_view>& parts, FileEncoding encoding) {
  Read r;
  engine::FileDecoder decoder(encoding, [&](std::string_view s) { r.text += s; });
  for (const std::string_view part : parts)
    decoder.feed(part);
  decoder.finish();
  r.format = decoder.format();
  r.counts = decoder.lineends();
  return r;
}

std::string encode(const std::vector<std::string_view>& pieces, const FileFormat& format) {
  std::string bytes;
  engine::FileEncoder encoder(format, [&](std::string_view s) { bytes += s; });
  for (const std::string_view piece : pieces)
    encoder.feed(piece);
  encoder.finish();
  return bytes;
}

// The text as the engine's whole-text conversions read it, line ends made CR LF after; a mark
// that the file does not begin with is not removed.
std::string reference(std::string_view bytes, FileEncoding encoding) {
  std::string_view body = bytes;
  if (encoding == FileEncoding::utf8 || encoding == FileEncoding::utf8bom) {
    if (body.starts_with(engine::kUtf8Bom)) body.remove_prefix(3);
    encoding = FileEncoding::utf8;
  }
  if (encoding == FileEncoding::utf16le && body.starts_with("\xFF\xFE")) body.remove_prefix(2);
  if (encoding == FileEncoding::utf16be && body.starts_with("\xFE\xFF")) body.remove_prefix(2);
  std::string text(body);
  bool tail = false;
  if (encoding == FileEncoding::windows1252) text = engine::cp1252toutf8(body);
  if (encoding == FileEncoding::utf16le || encoding == FileEncoding::utf16be) {
    text = engine::utf16toutf8(body, encoding == FileEncoding::utf16be);
    tail = body.size() % 2 == 1;
  }
  std::string out;
  engine::CrlfParts crlf;
  crlf.add(std::string_view(text).substr(0, text.size() - (tail ? 1 : 0)), out);
  crlf.finish(out);
  if (tail) out += text.back();
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string file(reinterpret_cast<const char*>(data) + 2, size - 2);
  const unsigned choice = data[0], seed = data[1];
  const auto context = [&] {
    return "file " + fuzz::quoted(file) + " choice " + std::to_string(choice) + " seed " +
           std::to_string(seed);
  };
  const std::vector<std::string_view> parts = fuzz::pieces(file, seed, 8, true);

  const FileFormat detected = engine::detectformat(file);
  engine::FormatDetector detector;
  for (const std::string_view part : parts)
    detector.feed(part);
  FUZZ_CHECK(detector.result() == detected, context());
  FUZZ_CHECK(detected.encoding == engine::decideencoding(file), context());

  const bool forced = choice < 5;
  const FileEncoding encoding = forced ? static_cast<FileEncoding>(choice) : detected.encoding;
  const Read read = decode(parts, encoding);
  FUZZ_CHECK(read.text == reference(file, encoding), context());
  FUZZ_CHECK(read.text == decode({file}, encoding).text, context() + " whole");
  FUZZ_CHECK(read.format.lineend == read.counts.mostfrequent(), context());
  if (!forced) FUZZ_CHECK(read.format == detected, context());

  const std::vector<std::string_view> pieces = fuzz::pieces(read.text, seed * 7 + 3, 8, true);
  const std::string back = encode(pieces, read.format);
  FUZZ_CHECK(back == encode({read.text}, read.format), context() + " written whole");
  const int styles = (read.counts.crlf > 0) + (read.counts.lf > 0) + (read.counts.cr > 0);
  if (!forced && styles <= 1) FUZZ_CHECK(back == file, context() + " back " + fuzz::quoted(back));
  const Read again = decode({back}, read.format.encoding);
  FUZZ_CHECK(again.text == read.text, context() + " again " + fuzz::quoted(again.text));

  // Windows-1252: refused exactly when a character has no byte there, never with a "?".
  std::string held;
  const bool holds = engine::utf8tocp1252(read.text, held);
  FUZZ_CHECK(holds == (engine::firstunheld(read.text) == std::string::npos), context());
  std::string written;
  engine::FileEncoder cp1252({FileEncoding::windows1252, engine::LineEnd::crlf, false},
                             [&](std::string_view s) { written += s; });
  for (const std::string_view piece : pieces)
    cp1252.feed(piece);
  cp1252.finish();
  FUZZ_CHECK(cp1252.cannothold() == !holds, context());
  if (holds) FUZZ_CHECK(written == held, context() + " in Windows-1252");
  if (!holds) FUZZ_CHECK(cp1252.unheldat() == engine::firstunheld(read.text), context());
  return 0;
}

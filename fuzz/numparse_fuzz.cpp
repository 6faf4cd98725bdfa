// The text-to-integer conversion: any text, no crash, and every number it reads comes back
// from its own decimal and hexadecimal forms.
#include "check.h"
#include "engine/numparse.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int32_t> value = engine::strtoint(text);
  if (!value) return 0;
  const std::string decimal = std::to_string(*value);
  FUZZ_CHECK(engine::strtoint(decimal) == value, fuzz::quoted(text) + " read " + decimal);
  FUZZ_CHECK(engine::strtoint(" \t" + decimal) == value, fuzz::quoted(text));
  char hex[16];
  std::snprintf(hex, sizeof hex, "$%X", static_cast<unsigned>(*value));
  FUZZ_CHECK(engine::strtoint(hex) == value, fuzz::quoted(text) + " as " + hex);
  // Nothing may follow the number.
  FUZZ_CHECK(!engine::strtoint(text + " "), fuzz::quoted(text));
  FUZZ_CHECK(!engine::strtoint(text + "g"), fuzz::quoted(text));
  return 0;
}

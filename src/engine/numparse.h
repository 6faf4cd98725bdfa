#pragma once
// Text-to-integer conversion used wherever a typed or stored text becomes a number.
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// Leading blanks are skipped; then either an optional sign and decimal digits within the
// signed 32-bit range, or hexadecimal digits after "$", "x", "X", "0x" or "0X", read as a
// signed 32-bit value (so "$FFFFFFFF" is -1). Nothing may follow. Anything else, the empty
// text included, is not a number.
std::optional<std::int32_t> strtoint(std::string_view text);

} // namespace engine

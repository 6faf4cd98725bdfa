#pragma once
// Joining one panel's text onto another's as new lines.
#include "engine/textmodel.h" // SplitText

#include <string>
#include <string_view>

namespace engine {

// What a join appends to the destination's text so that the source follows as new lines:
// onto an empty destination, or one that ends with a line break, the source and a line break;
// onto any other, a line break and then the source. An empty source still adds the line break.
std::string jointail(std::string_view destination, std::string_view source);
// The same for a source held in pieces (a panel's text as it lies). Only the destination's
// last two characters decide, so it may be given as just those.
std::string jointail(std::string_view destination, SplitText source);

} // namespace engine

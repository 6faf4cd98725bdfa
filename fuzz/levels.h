#pragma once
// The dispatch levels a fuzz target runs every input through: the one LEXITALLY_SIMD forces,
// otherwise every level this processor has.
#include "engine/detail/kernels.h"

#include <vector>

namespace fuzz {

inline const std::vector<engine::detail::Level>& levels() {
  using engine::detail::Level;
  static const std::vector<Level> list = [] {
    if (const auto forced = engine::detail::forcedlevel()) return std::vector<Level>{*forced};
    std::vector<Level> all;
    for (Level level : {Level::portable, Level::ssse3, Level::avx2})
      if (static_cast<int>(level) <= static_cast<int>(engine::detail::supportedlevel()))
        all.push_back(level);
    return all;
  }();
  return list;
}

} // namespace fuzz

#pragma once
// Tests run at each dispatch level: a suite derived from LevelTest and instantiated with
// LEXITALLY_INSTANTIATE_LEVELS runs once per level, in-process. When LEXITALLY_SIMD forces a
// level (see engine/detail/kernels.h), only that one runs, so that a run of the whole suite
// under each forced level does not repeat the others.
#include "engine/detail/kernels.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace engine::detail {
inline void PrintTo(Level level, std::ostream* os) {
  *os << levelname(level);
}
} // namespace engine::detail

class LevelTest : public ::testing::TestWithParam<engine::detail::Level> {
protected:
  void SetUp() override {
    using namespace engine::detail;
    if (const auto forced = forcedlevel(); forced && *forced != GetParam())
      GTEST_SKIP() << kLevelVariable << " forces " << levelname(*forced);
    if (!setlevel(GetParam())) GTEST_SKIP() << "this processor lacks " << levelname(GetParam());
  }
  void TearDown() override { engine::detail::setlevel(engine::detail::defaultlevel()); }
};

#define LEXITALLY_INSTANTIATE_LEVELS(suite)                                                        \
  INSTANTIATE_TEST_SUITE_P(Levels, suite,                                                          \
                           ::testing::Values(engine::detail::Level::portable,                      \
                                             engine::detail::Level::ssse3,                         \
                                             engine::detail::Level::avx2),                         \
                           [](const ::testing::TestParamInfo<engine::detail::Level>& info) {       \
                             return std::string(engine::detail::levelname(info.param));            \
                           })

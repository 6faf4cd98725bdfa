/*
 * Spot-checks the engine's whole-text word count, character count and one case-sensitive
 * replacement on fixed strings.
 */
#include "engine/counting.h"
#include "engine/replace.h"

#include <gtest/gtest.h>

TEST(EngineSmoke, CountsAndReplaces) {
  EXPECT_EQ(engine::countwords("it's a well-known fact - really"), 5u);
  EXPECT_EQ(engine::countchars("it's a well-known fact - really"), 31u);
  EXPECT_EQ(engine::replaceseq("a, b, c", ", ", ",", true), "a,b,c");
}

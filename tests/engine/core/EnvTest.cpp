/*
 * Checks that the environment wrappers tell a missing variable from an empty one, and that names
 * or values the environment cannot hold are refused.
 */
#include "engine/core/Env.h"

#include <gtest/gtest.h>

namespace tv::env {
namespace {

TEST(Env, PresentEmptyAndMissingAreTold) {
  // QUORVEL_DISABLE_ASYNC_SAVE counts when present at all; is_set wants a value.
  const char* name = "TOLVASH_ENV_TEST_VAR";
  // Starts from a known state, whatever the calling shell had set.
  ASSERT_TRUE(unset(name));
  EXPECT_EQ(get(name), std::nullopt);
  EXPECT_FALSE(is_set(name));

  ASSERT_TRUE(set(name, ""));
  // An empty value is present for get but not set for is_set.
  EXPECT_EQ(get(name), "");
  EXPECT_FALSE(is_set(name));

  ASSERT_TRUE(set(name, "1"));
  EXPECT_EQ(get(name), "1");
  EXPECT_TRUE(is_set(name));

  ASSERT_TRUE(set(name, "二"));
  EXPECT_EQ(get(name), "二") << "overwrites";

  ASSERT_TRUE(unset(name));
  EXPECT_EQ(get(name), std::nullopt);
}

TEST(Env, InvalidNamesAreRefused) {
  // The explicit length keeps the NUL inside the view; a bare literal would end at "A".
  for (std::string_view bad : {std::string_view(""), std::string_view("A=B"), std::string_view("A\0B", 3)}) {
    EXPECT_FALSE(set(bad, "x"));
    EXPECT_FALSE(unset(bad));
    EXPECT_EQ(get(bad), std::nullopt);
    EXPECT_FALSE(is_set(bad));
  }
  EXPECT_FALSE(set("TOLVASH_ENV_TEST_VAR", std::string_view("a\0b", 3))) << "a NUL would cut the value";
  // The refused call left nothing behind, not even the "a" before the NUL.
  EXPECT_EQ(get("TOLVASH_ENV_TEST_VAR"), std::nullopt);
}

}  // namespace
}  // namespace tv::env

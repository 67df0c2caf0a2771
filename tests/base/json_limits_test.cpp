/*
 * Tests json_depth_within, which limits bracket nesting. With the default limit, 64 levels pass
 * and 65 fail. Brackets inside strings, including after an escaped quote, are not counted. Stray
 * closing brackets first do not offset later depth. An explicit limit replaces the default:
 * "[[[]]]" passes 3 and fails 2.
 */
#include "base/json_limits.hpp"

#include <gtest/gtest.h>

#include <string>

namespace korvia {
namespace {

TEST(JsonDepth, CountsBracketsOutsideStrings) {
  const std::string deep = std::string(65, '[') + std::string(65, ']');
  const std::string limit = std::string(64, '{') + std::string(64, '}');
  const std::pair<std::string, bool> cases[] = {
      {"{}", true},
      {R"({"a":[1,{"b":[]}]})", true},
      {limit, true},
      {deep, false},
      {R"({"s":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})", true},
      {R"({"s":"\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})", true},
      {"]]]]" + deep, false},
      {std::string(200000, '['), false},
  };
  for (const auto& [text, within] : cases) {
    EXPECT_EQ(json_depth_within(text), within) << text.substr(0, 80);
  }
  EXPECT_TRUE(json_depth_within("[[[]]]", 3));
  EXPECT_FALSE(json_depth_within("[[[]]]", 2));
}

}  // namespace
}  // namespace korvia

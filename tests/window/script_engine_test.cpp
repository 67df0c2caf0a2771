/*
 * Checks that limit_script_optimisation sets JSC_useFTLJIT to false only when the variable is
 * unset, and keeps any value the user set, even an empty one. The variable's earlier value is put
 * back at the end.
 */
#include "window/script_engine.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char kTopTier[] = "JSC_useFTLJIT";

struct Case {
  const char* name;
  std::optional<std::string> before;  // nullopt: unset
  const char* expected;
};

TEST(ScriptEngine, TopTierOffUnlessTheUserChose) {
  std::optional<std::string> saved;
  // Saved before the cases so the test leaves the environment as it found it.
  if (const char* value = g_getenv(kTopTier)) saved = value;
  const std::vector<Case> cases{
      {"nothing set", std::nullopt, "false"},
      {"user turned it on", "true", "true"},
      {"user's empty value", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.before) {
      g_setenv(kTopTier, c.before->c_str(), TRUE);
    } else {
      g_unsetenv(kTopTier);
    }
    korvia::window::limit_script_optimisation();
    EXPECT_STREQ(g_getenv(kTopTier), c.expected);
  }
  if (saved) {
    g_setenv(kTopTier, saved->c_str(), TRUE);
  } else {
    g_unsetenv(kTopTier);
  }
}

}  // namespace

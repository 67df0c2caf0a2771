// Version parsing and precedence of semantic versions.

#include "commands/updates/semantic_version.hpp"

#include <gtest/gtest.h>

namespace korvia::testing {
namespace {

using commands::updates::compare_versions;
using commands::updates::parse_semantic_version;

TEST(SemanticVersion, ParsesVersionsAndRefusesOtherText) {
  // The leading v is accepted and dropped, the prerelease is split at dots into identifiers, and
  // everything after the plus is kept as one build string.
  const auto full = parse_semantic_version("v1.20.3-rc.1+build.7");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->major, 1u);
  EXPECT_EQ(full->minor, 20u);
  EXPECT_EQ(full->patch, 3u);
  EXPECT_EQ(full->prerelease, (std::vector<std::string>{"rc", "1"}));
  EXPECT_EQ(full->build, "build.7");

  // Rejects missing or extra parts, leading zeros in numbers and in numeric prerelease
  // identifiers, empty identifiers, spaces, an upper-case V, and a major number too large for a
  // 64-bit value.
  for (const char* bad :
       {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.3-", "1.2.3-01", "1.2.3-a..b", "1.2.3+",
        "1.2.3-a b", "V1.2.3", " 1.2.3", "1.2.x", "99999999999999999999.0.0", "-1.2.3"}) {
    EXPECT_FALSE(parse_semantic_version(bad)) << bad;
  }
}

TEST(SemanticVersion, OrdersByPrecedence) {
  // Each version has lower precedence than the next, as the semantic versioning rules list them.
  const std::vector<std::string> ascending = {
      "0.9.9",      "0.10.0",       "1.0.0-alpha",   "1.0.0-alpha.1", "1.0.0-alpha.beta",
      "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",    "1.0.0",
      "1.0.1",      "1.2.0",        "1.10.0",        "2.0.0",         "10.0.0"};
  // Each neighbouring pair is compared both ways, so a comparison that is not antisymmetric also
  // fails. Numeric identifiers compare as numbers, which puts beta.2 below beta.11.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    const auto lower = parse_semantic_version(ascending[i]);
    const auto higher = parse_semantic_version(ascending[i + 1]);
    ASSERT_TRUE(lower && higher) << ascending[i] << " " << ascending[i + 1];
    EXPECT_TRUE(compare_versions(*lower, *higher) < 0) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_TRUE(compare_versions(*higher, *lower) > 0) << ascending[i + 1] << " > " << ascending[i];
  }
  // Build metadata and the v prefix are both ignored, so these two compare equal.
  EXPECT_TRUE(
      compare_versions(*parse_semantic_version("1.2.3+a"), *parse_semantic_version("v1.2.3")) == 0);
}

}  // namespace
}  // namespace korvia::testing

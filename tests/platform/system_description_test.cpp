/*
 * Tests turning os-release text into a key-value map, and turning that map plus a kernel release
 * into one line that describes the system.
 */
#include "platform/system_description.hpp"

#include <gtest/gtest.h>

namespace korvia::platform {
namespace {

// Comments, blank and malformed lines, lower-case keys and an unclosed quote are dropped. Double
// quotes allow backslash escapes of quote, backslash and dollar, and single-quoted and bare values
// are taken literally. An empty value is kept, and a trailing carriage return is trimmed.
TEST(ParseOsRelease, ReadsQuotedAndPlainValues) {
  const auto parsed = parse_os_release(
      "# comment\n"
      "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
      "NAME='Debian GNU/Linux'\n"
      "ID=debian\n"
      "VERSION=\"12 \\\"bookworm\\\" \\\\ \\$x\"\n"
      "  \n"
      "broken line\n"
      "lower=ignored\n"
      "UNBALANCED=\"oops\n"
      "EMPTY=\n"
      "CRLF=\"yes\"\r\n");
  EXPECT_EQ(parsed.at("PRETTY_NAME"), "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(parsed.at("NAME"), "Debian GNU/Linux");
  EXPECT_EQ(parsed.at("ID"), "debian");
  EXPECT_EQ(parsed.at("VERSION"), "12 \"bookworm\" \\ $x");
  EXPECT_EQ(parsed.at("EMPTY"), "");
  EXPECT_EQ(parsed.at("CRLF"), "yes");
  EXPECT_EQ(parsed.count("lower"), 0u);
  EXPECT_EQ(parsed.count("UNBALANCED"), 0u);
}

// The name is PRETTY_NAME unless it is absent or only spaces, then NAME, then Linux. A non-empty
// kernel release is appended as " (kernel X)".
TEST(SystemDescription, FollowsTheFallbacks) {
  struct Case {
    const char* label;
    const char* os_release;
    const char* kernel;
    const char* expected;
  };
  const Case cases[] = {
      {"pretty name and kernel", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=Debian\n",
       "6.1.0-18-amd64", "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-18-amd64)"},
      {"name when pretty name absent", "NAME=\"Fedora Linux\"\n", "6.8.5",
       "Fedora Linux (kernel 6.8.5)"},
      {"name when pretty name blank", "PRETTY_NAME=\"  \"\nNAME=Arch\n", "6.9",
       "Arch (kernel 6.9)"},
      {"no os-release", "", "5.15.0", "Linux (kernel 5.15.0)"},
      {"no kernel release", "PRETTY_NAME=Alpine\n", "", "Alpine"},
      {"nothing known", "", "", "Linux"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(system_description(parse_os_release(c.os_release), c.kernel), c.expected) << c.label;
  }
}

}  // namespace
}  // namespace korvia::platform

/*
 * Checks the text builders behind the feedback email: the percent-encoding used in a mailto URL,
 * the subject and body made from a version and system description, and the URL that joins them.
 */
#include "platform/feedback.hpp"

#include <gtest/gtest.h>

namespace korvia::platform {
namespace {

// Only letters, digits and -._~ pass unchanged. Every other byte, including each UTF-8 byte and %
// itself, becomes %XX in upper-case hex, and a newline is written as %0D%0A.
TEST(MailtoEncode, KeepsUnreservedAndEscapesEveryOtherByte) {
  struct Case {
    const char* text;
    const char* encoded;
  };
  const Case cases[] = {
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b+c&d=e?f/g", "a%20b%2Bc%26d%3De%3Ff%2Fg"},
      {"line\nnext", "line%0D%0Anext"},
      {"\xC3\xA9\xE2\x80\x9C", "%C3%A9%E2%80%9C"},
      {"%", "%25"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(mailto_encode(c.text), c.encoded) << c.text;
}

// The body starts with three empty lines for the user's text, then a --- line, the program name
// with its version, and the system line.
TEST(FeedbackMessage, HasTheProgramAndSystemAfterTheWritingSpace) {
  EXPECT_EQ(feedback_subject("0.1.0"), "Korvia Viewer 0.1.0 feedback");
  EXPECT_EQ(feedback_body("0.1.0", "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0)"),
            "\n\n\n---\nKorvia Viewer 0.1.0\nDebian GNU/Linux 12 (bookworm) (kernel 6.1.0)\n");
}

TEST(FeedbackMessage, BuildsTheMailtoUrl) {
  EXPECT_EQ(feedback_mailto("feedback@korvia.app", "0.1.0", "Debian 12 (kernel 6.1)"),
            "mailto:feedback@korvia.app"
            "?subject=Korvia%20Viewer%200.1.0%20feedback"
            "&body=%0D%0A%0D%0A%0D%0A---%0D%0AKorvia%20Viewer%200.1.0%0D%0A"
            "Debian%2012%20%28kernel%206.1%29%0D%0A");
}

}  // namespace
}  // namespace korvia::platform

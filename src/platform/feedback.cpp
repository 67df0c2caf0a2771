/*
 * Builds the feedback mailto URL. The subject and body are first assembled as plain text, then
 * each is percent-encoded on its own and joined after "?subject=" and "&body=".
 */
#include "platform/feedback.hpp"

namespace korvia::platform {

std::string feedback_subject(std::string_view version) {
  return "Korvia Viewer " + std::string(version) + " feedback";
}

std::string feedback_body(std::string_view version, std::string_view system_description) {
  // The empty lines come before the "---" line, and the version and system description follow it.
  return "\n\n\n---\nKorvia Viewer " + std::string(version) + "\n" +
         std::string(system_description) + "\n";
}

std::string mailto_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  const auto put = [&encoded](unsigned char byte) {
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                            byte == '_' || byte == '~';
    if (unreserved) {
      encoded += static_cast<char>(byte);
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  };
  // Example: "v 1\n" becomes "v%201%0D%0A", since the space is escaped and the line feed gets a CR
  // put in front of it.
  for (char c : text) {
    if (c == '\n') put('\r');
    put(static_cast<unsigned char>(c));
  }
  return encoded;
}

std::string feedback_mailto(std::string_view address, std::string_view version,
                            std::string_view system_description) {
  return "mailto:" + std::string(address) + "?subject=" + mailto_encode(feedback_subject(version)) +
         "&body=" + mailto_encode(feedback_body(version, system_description));
}

}  // namespace korvia::platform

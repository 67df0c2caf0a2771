#include "commands/save/save_path_header.hpp"

#include <glib.h>

namespace korvia::commands::save {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> decode_path_header(std::string_view header) {
  for (const char c : header) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 0x20 || byte > 0x7e)) return std::nullopt;
  }
  std::string decoded;
  decoded.reserve(header.size());
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] != '%') {
      decoded += header[i];
      continue;
    }
    if (i + 2 >= header.size()) return std::nullopt;
    const int high = hex_value(header[i + 1]);
    const int low = hex_value(header[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  if (!g_utf8_validate(decoded.data(), static_cast<gssize>(decoded.size()), nullptr)) {
    return std::nullopt;
  }
  return decoded;
}

}  // namespace korvia::commands::save

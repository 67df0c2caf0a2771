/*
 * Checks the raw header bytes first, so percent_decode only ever sees visible ASCII or tab, and
 * then requires the decoded bytes to be UTF-8.
 */
#include "commands/save/save_path_header.hpp"

#include "base/path_rules.hpp"
#include "base/percent.hpp"

namespace korvia::commands::save {

std::optional<std::string> decode_path_header(std::string_view header) {
  for (const char c : header) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 0x20 || byte > 0x7e)) return std::nullopt;
  }
  std::optional<std::string> decoded = percent_decode(header);
  if (!decoded || !is_valid_utf8(*decoded)) return std::nullopt;
  return decoded;
}

}  // namespace korvia::commands::save

/*
 * Turns a user-typed signature name into its stored form. The text is decoded to code points, and
 * any invalid or truncated UTF-8 refuses the whole name. Then the ends are trimmed, control
 * characters are dropped and the count is capped, and the result is encoded back to UTF-8.
 */
#include "stores/signature_name.hpp"

#include <glib.h>

#include <vector>

namespace korvia::stores {
namespace {

// The Unicode White_Space property.
bool is_white_space(gunichar c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f ||
         c == 0x3000;
}

bool is_control(gunichar c) { return c <= 0x1f || (c >= 0x7f && c <= 0x9f); }

}  // namespace

std::optional<std::string> clean_signature_name(std::string_view name) {
  std::vector<gunichar> chars;
  const char* const end = name.data() + name.size();
  for (const char* p = name.data(); p < end;) {
    if (*p == '\0') {  // GLib's decoder stops at NUL; here it is just another control character
      chars.push_back(0);
      ++p;
      continue;
    }
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    // (gunichar)-1 marks an invalid sequence and (gunichar)-2 a sequence cut short at the end of
    // the input.
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return std::nullopt;
    chars.push_back(c);
    p = g_utf8_next_char(p);
  }
  // Trimming runs before dropping, so with "\x01 Ann" the trim stops at U+0001 and the result is "
  // Ann". Tab, LF and U+0085 count as white space, so they are trimmed at the ends and dropped in
  // the middle: " Ann\tLee " gives "AnnLee".
  std::size_t first = 0;
  std::size_t last = chars.size();
  while (first < last && is_white_space(chars[first])) ++first;
  while (last > first && is_white_space(chars[last - 1])) --last;

  std::string cleaned;
  std::size_t kept = 0;
  // The cap counts kept characters, not bytes, so dropped control characters do not use up any of
  // the 60.
  for (std::size_t i = first; i < last && kept < kMaxSignatureNameChars; ++i) {
    if (is_control(chars[i])) continue;
    // One code point never encodes to more than 6 bytes.
    char encoded[6];
    cleaned.append(encoded, static_cast<std::size_t>(g_unichar_to_utf8(chars[i], encoded)));
    ++kept;
  }
  if (cleaned.empty()) return std::nullopt;
  return cleaned;
}

}  // namespace korvia::stores

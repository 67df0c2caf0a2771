/*
 * Parses a path text into an optional lower-cased drive, a rooted flag and a list of components.
 * Identities, file names, display names and PDF checks are all derived from that one parse, and
 * nothing is looked up on disk. The components are views into the caller's text, so a ParsedPath
 * must not outlive it.
 */
#include "base/path_rules.hpp"

#include <glib.h>

#include <algorithm>
#include <vector>

namespace korvia {
namespace {

bool is_separator(char c, PathRules rules) {
  return c == '/' || (rules == PathRules::Windows && c == '\\');
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

struct ParsedPath {
  std::string drive;  // "c:" or empty
  bool rooted = false;
  std::vector<std::string_view> components;
};

ParsedPath parse(std::string_view path, PathRules rules) {
  ParsedPath parsed;
  std::size_t pos = 0;
  if (rules == PathRules::Windows && path.size() >= 2 && is_ascii_letter(path[0]) &&
      path[1] == ':') {
    // The letter is lowered so that "C:" and "c:" give the same identity.
    parsed.drive = {ascii_lower(path[0]), ':'};
    pos = 2;
  }
  // Tested after the drive, so on Windows "c:\x" is rooted and "c:x" is not.
  if (pos < path.size() && is_separator(path[pos], rules)) parsed.rooted = true;
  while (pos < path.size()) {
    while (pos < path.size() && is_separator(path[pos], rules)) ++pos;
    const std::size_t start = pos;
    while (pos < path.size() && !is_separator(path[pos], rules)) ++pos;
    // An empty component happens only at the end, after trailing separators, so the loop stops
    // there.
    if (pos == start) break;
    const std::string_view component = path.substr(start, pos - start);
    // A leading "." of a relative path is significant; any other "." is not.
    const bool leading_cur_dir =
        parsed.components.empty() && !parsed.rooted && start == parsed.drive.size();
    if (component == "." && !leading_cur_dir) continue;
    parsed.components.push_back(component);
  }
  return parsed;
}

}  // namespace

std::string path_identity(std::string_view path, PathRules rules) {
  const ParsedPath parsed = parse(path, rules);
  // Example: Windows "C:\a\b" gives "dc:/1:a1:b", and POSIX "a//b/" gives "-.1:a1:b".
  std::string identity = parsed.drive.empty() ? "-" : "d" + parsed.drive;
  identity += parsed.rooted ? '/' : '.';
  for (const std::string_view component : parsed.components) {
    // Length-prefixed, so no component text can imitate a boundary.
    identity += std::to_string(component.size());
    identity += ':';
    identity += component;
  }
  return identity;
}

std::optional<std::string> file_name_of(std::string_view path, PathRules rules) {
  const ParsedPath parsed = parse(path, rules);
  if (parsed.components.empty()) return std::nullopt;
  const std::string_view last = parsed.components.back();
  if (last == ".." || last == ".") return std::nullopt;
  return std::string(last);
}

std::string display_name(std::string_view path, PathRules rules) {
  const std::optional<std::string> name = file_name_of(path, rules);
  // For "/" or "a/..", file_name_of has no name, so the whole path text is shown instead.
  return to_valid_utf8(name ? std::string_view(*name) : path);
}

bool same_recent_path(std::string_view a, std::string_view b, PathRules rules) {
  if (rules == PathRules::Posix) return a == b;
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

bool has_pdf_extension(std::string_view name) {
  if (name == "..") return false;
  const std::size_t dot = name.rfind('.');
  // dot == 0 rejects a name that is only an extension, such as ".pdf".
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view ext = name.substr(dot + 1);
  return ext.size() == 3 && ascii_lower(ext[0]) == 'p' && ascii_lower(ext[1]) == 'd' &&
         ascii_lower(ext[2]) == 'f';
}

bool is_pdf_path(std::string_view path, PathRules rules) {
  const std::optional<std::string> name = file_name_of(path, rules);
  return name && has_pdf_extension(*name) && is_valid_utf8(path);
}

bool is_valid_utf8(std::string_view text) {
  return g_utf8_validate_len(text.data(), text.size(), nullptr);
}

std::string to_valid_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  // GLib returns a newly allocated string; it is copied into a std::string and then released with
  // g_free.
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string result(valid);
  g_free(valid);
  return result;
}

}  // namespace korvia

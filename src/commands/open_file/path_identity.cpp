/*
 * Parses path text into an optional drive, a rooted flag and a list of components, then derives a
 * comparison key, a file name and a display name from that parse. It also checks for a PDF
 * extension and repairs UTF-8 through GLib. Both "/" and "\" separate, and all of it works on the
 * text alone.
 */
#include "commands/open_file/path_identity.hpp"

#include <glib.h>

#include <vector>

namespace korvia::commands::open_file {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

struct ParsedPath {
  std::string drive;  // "c:" or empty
  bool rooted = false;
  std::vector<std::string_view> components;
};

ParsedPath parse(std::string_view path) {
  ParsedPath parsed;
  std::size_t pos = 0;
  // Only an ASCII letter followed by ':' counts as a drive, and it is lowered, so "C:\a" and
  // "c:/a" get the same key.
  if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') {
    parsed.drive = {ascii_lower(path[0]), ':'};
    pos = 2;
  }
  if (pos < path.size() && is_separator(path[pos])) parsed.rooted = true;
  while (pos < path.size()) {
    while (pos < path.size() && is_separator(path[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < path.size() && !is_separator(path[pos])) ++pos;
    // pos equals start only when the separators ran to the end of the text, which is why a
    // trailing separator adds nothing.
    if (pos == start) break;
    const std::string_view component = path.substr(start, pos - start);
    // A leading "." of a relative path is significant; any other "." is not.
    const bool leading_cur_dir =
        parsed.components.empty() && !parsed.rooted && start == parsed.drive.size();
    // Example: "./a/./b" keeps the first "." and drops the second, giving ".", "a", "b"; start
    // equal to the drive length means no separator came before it.
    if (component == "." && !leading_cur_dir) continue;
    parsed.components.push_back(component);
  }
  return parsed;
}

}  // namespace

std::string path_identity(std::string_view path) {
  const ParsedPath parsed = parse(path);
  // Example: "C:\x\" gives "dc:/1:x", and "a/b" gives "-.1:a1:b".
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

std::optional<std::string> file_name_of(std::string_view path) {
  const ParsedPath parsed = parse(path);
  if (parsed.components.empty()) return std::nullopt;
  const std::string_view last = parsed.components.back();
  // A root has no components at all, and a leading "." or a ".." survives the parse, so this test
  // refuses all of them as non-names.
  if (last == ".." || last == ".") return std::nullopt;
  return std::string(last);
}

std::string display_name(std::string_view path) {
  const std::optional<std::string> name = file_name_of(path);
  return to_valid_utf8(name ? std::string_view(*name) : path);
}

bool has_pdf_extension(std::string_view name) {
  if (name == "..") return false;
  const std::size_t dot = name.rfind('.');
  // Example: "a.PDF" has its last dot at 1 and extension "PDF", so it passes; ".pdf" has its only
  // dot at 0, so it fails.
  if (dot == std::string_view::npos || name.find('.', 1) == std::string_view::npos) return false;
  if (dot == 0) return false;
  const std::string_view ext = name.substr(dot + 1);
  return ext.size() == 3 && ascii_lower(ext[0]) == 'p' && ascii_lower(ext[1]) == 'd' &&
         ascii_lower(ext[2]) == 'f';
}

std::string to_valid_utf8(std::string_view text) {
  // Valid text is copied unchanged; only invalid text goes through g_utf8_make_valid, whose newly
  // allocated result is copied and then freed.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    return std::string(text);
  }
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string result(valid);
  g_free(valid);
  return result;
}

}  // namespace korvia::commands::open_file

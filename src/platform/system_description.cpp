/*
 * Turns os-release text into a key-value map and builds a one-line description from it.
 * parse_os_release splits the text on line feeds, trims each line, skips comments and lines
 * without '=', checks the key and unquotes the value. system_description then picks the name and
 * appends the trimmed kernel release.
 */
#include "platform/system_description.hpp"

namespace korvia::platform {

namespace {

std::string_view trim(std::string_view text) {
  // Line feeds are already split off; '\r' is trimmed so files with CR LF endings parse too.
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

bool valid_key(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    // Keys with lower-case letters are rejected, so their lines are skipped.
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// False when the quoting is unbalanced; such lines are skipped rather than half-read.
bool unquote(std::string_view raw, std::string& out) {
  out.clear();
  if (raw.empty()) return true;
  const char quote = raw.front();
  if (quote != '"' && quote != '\'') {
    out.assign(raw);
    return true;
  }
  if (raw.size() < 2 || raw.back() != quote) return false;
  raw = raw.substr(1, raw.size() - 2);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // Inside double quotes only \", \\, \$ and \` are unescaped, and other backslashes stay as
    // they are. Example: "a\"b" gives a"b, while a single-quoted value is kept literally.
    if (quote == '"' && raw[i] == '\\' && i + 1 < raw.size()) {
      const char next = raw[i + 1];
      if (next == '"' || next == '\\' || next == '$' || next == '`') {
        out += next;
        ++i;
        continue;
      }
    }
    out += raw[i];
  }
  return true;
}

}  // namespace

OsRelease parse_os_release(std::string_view text) {
  OsRelease result;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const auto line = trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const auto key = trim(line.substr(0, equals));
    if (!valid_key(key)) continue;
    std::string value;
    // A repeated key overwrites the earlier value.
    if (unquote(trim(line.substr(equals + 1)), value)) result[std::string(key)] = value;
  }
  return result;
}

std::string system_description(const OsRelease& os_release, std::string_view kernel_release) {
  std::string name = "Linux";
  for (const char* key : {"PRETTY_NAME", "NAME"}) {
    auto it = os_release.find(key);
    // A PRETTY_NAME of only spaces falls through to NAME.
    if (it != os_release.end() && !trim(it->second).empty()) {
      name = std::string(trim(it->second));
      break;
    }
  }
  const auto release = trim(kernel_release);
  if (release.empty()) return name;
  return name + " (kernel " + std::string(release) + ")";
}

}  // namespace korvia::platform

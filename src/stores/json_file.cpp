/*
 * Reads and writes the per-user store files. A read separates "nothing there" from "something
 * unusable there", so a caller can set a damaged file aside before its next atomic write replaces
 * it.
 */
#include "stores/json_file.hpp"

#include <cerrno>
#include <system_error>

#include "base/bytes.hpp"
#include "base/files.hpp"
#include "base/json_limits.hpp"
#include "base/path_rules.hpp"
#include "stores/clock.hpp"

namespace korvia::stores {

JsonFile read_json_file(const std::filesystem::path& path) {
  std::string text;
  try {
    text = read_whole_file(path, kMaxJsonStoreBytes);
  } catch (const FileError& error) {
    // Only a missing file counts as absent. Any other read failure, including a size above the
    // limit, reports the file as present but unusable.
    return {error.err() != ENOENT, std::nullopt};
  }
  // Invalid UTF-8 and excessive nesting are rejected before parsing, and the parser is called
  // without exceptions so that bad JSON only yields an empty value.
  if (!is_valid_utf8(text) || !json_depth_within(text)) return {true, std::nullopt};
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) return {true, std::nullopt};
  return {true, std::move(value)};
}

void move_aside(const std::filesystem::path& path) {
  std::filesystem::path aside = path;
  // A file such as "positions.json" becomes "positions.json.damaged-" followed by the current
  // milliseconds.
  aside += ".damaged-" + std::to_string(now_ms());
  std::error_code ignored;
  std::filesystem::rename(path, aside, ignored);
}

std::string to_indented_json(const nlohmann::ordered_json& value) {
  // Invalid UTF-8 in strings is replaced during the dump instead of throwing.
  return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void write_json_atomic(const std::filesystem::path& path, const nlohmann::ordered_json& value) {
  const std::string text = to_indented_json(value);
  AtomicWrite how;
  how.create_folders = true;
  write_file_atomically(path, bytes_view(text), how);
}

}  // namespace korvia::stores

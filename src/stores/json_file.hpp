#pragma once
// JSON files of the per-user stores.

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace korvia::stores {

// Far above what a store of bounded size writes; a larger file is damaged or not ours.
inline constexpr std::size_t kMaxJsonStoreBytes = 8 * 1048576;

struct JsonFile {
  bool present = false;                 // something exists under the name
  std::optional<nlohmann::json> value;  // when it is a regular file of valid UTF-8 JSON
};

// Reads a store file without waiting on it (a FIFO or device in its place reads as damaged).
JsonFile read_json_file(const std::filesystem::path& path);

// Renames a damaged store file to "{name}.damaged-{milliseconds}" beside it, so that the next
// write does not destroy what the user may still want. Failures are ignored: the write that follows
// reports its own.
void move_aside(const std::filesystem::path& path);

// Indented JSON: two spaces per level, ": " between key and value, "[]" for an empty array.
std::string to_indented_json(const nlohmann::ordered_json& value);

// Writes `value` as indented JSON atomically over `path`, creating the folder first (mode 0700).
// Throws HostError with the system's text.
void write_json_atomic(const std::filesystem::path& path, const nlohmann::ordered_json& value);

}  // namespace korvia::stores

#pragma once
// File helpers of the per-user stores.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>

namespace korvia::stores {

// Creates `folder` and its missing parents, each new one with mode 0700. Throws HostError with the
// system's text.
void create_private_folders(const std::filesystem::path& folder);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> read_text_file(const std::filesystem::path& path);

// The file parsed as JSON when it is valid UTF-8 JSON; nothing otherwise.
std::optional<nlohmann::json> read_json_file(const std::filesystem::path& path);

// Indented JSON: two spaces per level, ": " between key and value, "[]" for an empty array.
std::string to_indented_json(const nlohmann::ordered_json& value);

// Writes `value` as indented JSON to a sibling "{stem}.json.tmp" and renames it over `path`,
// creating the folder first. Throws HostError with the system's text.
// Writes `bytes` to `temporary` (created 0600, never through a link), flushes it and renames it
// over `path`. On failure the temporary file is removed and `path` is untouched.
void write_file_atomic(const std::filesystem::path& path, const std::filesystem::path& temporary,
                       std::span<const std::uint8_t> bytes);

void write_json_atomic(const std::filesystem::path& path, const nlohmann::ordered_json& value);

}  // namespace korvia::stores

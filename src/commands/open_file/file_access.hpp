#pragma once
// Reading designated files: their description with the content key, and byte ranges.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "base/bytes.hpp"
#include "base/unique_fd.hpp"
#include "commands/open_file/opened_files.hpp"

namespace korvia::commands::open_file {

inline constexpr std::uint64_t kKeyPrefixBytes = 1048576;
inline constexpr std::uint64_t kMaxRangeBytes = 67108864;

struct FileDescription {
  std::string path;
  std::string name;
  std::uint64_t size = 0;
  std::string key;
};

nlohmann::json to_json(const FileDescription& description);

// Throws HostError with the texts the UI layer shows.
FileDescription stat_file(const OpenedFiles& opened, const std::string& path);
Bytes read_file_range(const OpenedFiles& opened, const std::string& path, std::uint64_t offset,
                      std::uint64_t length);
// The designated file opened read-only, for reads through a descriptor handed on; refuses paths
// the user did not open and anything but a regular file.
UniqueFd open_designated_file(const OpenedFiles& opened, const std::string& path);

}  // namespace korvia::commands::open_file

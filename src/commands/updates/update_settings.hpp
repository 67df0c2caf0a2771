#pragma once
// What the updater needs to know about this build and installation.

#include <cstdint>
#include <filesystem>
#include <string>

namespace korvia::commands::updates {

struct UpdateSettings {
  std::string manifest_url;  // HTTPS address of latest.json
  std::string public_key;    // minisign public key; blank disables updates
  std::string running_version;
  std::filesystem::path program_dir;  // the installed program tree, replaced as a whole
  std::uint64_t max_download_bytes = 512ull * 1024 * 1024;
};

// The build's settings for the program installed in `program_dir`.
UpdateSettings build_update_settings(const std::filesystem::path& program_dir);

// Why updates are off, or an empty text when they are on: a blank key (distribution builds, which
// the distribution updates) or a program tree the user cannot replace.
std::string updates_disabled_reason(const UpdateSettings& settings);

}  // namespace korvia::commands::updates

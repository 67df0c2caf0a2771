#pragma once
// What the updater needs to know about this build and installation.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvia::commands::updates {

struct UpdateSettings {
  std::string manifest_url;  // HTTPS address of latest.json
  std::string public_key;    // minisign public key; blank disables updates
  std::string running_version;
  std::filesystem::path program_dir;  // the installed program tree, replaced as a whole
  std::uint64_t max_download_bytes = 512ull * 1024 * 1024;
  // Certificates trusted in place of the system's authorities. Only builds made for the update
  // tests can set it (see KORVIA_UPDATE_TESTING); it is empty everywhere else.
  std::filesystem::path test_certificate;
};

// The build's settings for the program installed in `program_dir`.
UpdateSettings build_update_settings(const std::filesystem::path& program_dir);

// Why updates are off, or an empty text when they are on: a blank key (distribution builds, which
// the distribution updates) or a program tree the user cannot replace.
std::string updates_disabled_reason(const UpdateSettings& settings);

// A step of an install was reached. Does nothing, except in builds made for the update tests:
// there, when KORVIA_UPDATE_TEST_STOP names `stage`, the process says so on its error output
// and stops itself, so a test can kill it exactly there.
void reached_install_stage(std::string_view stage);

}  // namespace korvia::commands::updates

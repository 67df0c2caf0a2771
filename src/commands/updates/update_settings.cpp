/*
 * Assembles the updater's settings from build-time definitions, the running version and the
 * install folder, and decides whether updates can run at all. Builds made for the update tests
 * also get a certificate path and a point where an install can halt itself on request.
 */
#include "commands/updates/update_settings.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "base/app_version.hpp"

#if KORVIA_UPDATE_TESTING
#include <csignal>
#include <cstdio>
#include <cstdlib>
#endif

namespace korvia::commands::updates {

UpdateSettings build_update_settings(const std::filesystem::path& program_dir) {
  UpdateSettings settings;
  // Both values come from build definitions, so they are fixed for each build.
  settings.manifest_url = KORVIA_UPDATE_MANIFEST_URL;
  settings.public_key = KORVIA_UPDATE_PUBKEY;
  settings.running_version = app_version();
  settings.program_dir = program_dir;
#if KORVIA_UPDATE_TESTING
  settings.test_certificate = KORVIA_UPDATE_TEST_CERTIFICATE;
#endif
  return settings;
}

std::string updates_disabled_reason(const UpdateSettings& settings) {
  // A key made only of whitespace, or with no characters at all, counts as blank.
  const bool blank = std::all_of(settings.public_key.begin(), settings.public_key.end(),
                                 [](unsigned char c) { return std::isspace(c) != 0; });
  // The key is checked before the address, so a build lacking both reports the missing key.
  if (blank) return "This build has no update key.";
  if (settings.manifest_url.empty()) return "This build has no update address.";
  // Replacing the tree takes write access to it and to the folder that holds it.
  const auto parent = settings.program_dir.parent_path();
  // An empty program_dir is refused before access() is asked about it; access() checks write
  // permission for the real user of the process.
  if (settings.program_dir.empty() || ::access(settings.program_dir.c_str(), W_OK) != 0 ||
      ::access(parent.c_str(), W_OK) != 0) {
    return "The program is installed where this user cannot replace it.";
  }
  // An empty text means updates are on.
  return {};
}

void reached_install_stage([[maybe_unused]] std::string_view stage) {
#if KORVIA_UPDATE_TESTING
  const char* stop_at = std::getenv("KORVIA_UPDATE_TEST_STOP");
  // The stage must match the variable's text exactly.
  if (stop_at == nullptr || stage != stop_at) return;
  std::fprintf(stderr, "korvia-viewer: install stopped at %s\n", stop_at);
  std::fflush(stderr);
  // SIGSTOP cannot be caught or ignored, and the flush before it makes sure the test has already
  // seen the line.
  std::raise(SIGSTOP);
#endif
}

}  // namespace korvia::commands::updates

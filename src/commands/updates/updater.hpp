#pragma once
// update_check and update_install without the command channel: read the manifest, download and
// verify a newer release into PendingUpdate, and install it over the program tree.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "commands/updates/pending_update.hpp"
#include "commands/updates/update_settings.hpp"

namespace korvia::commands::updates {

enum class CheckStatus { Disabled, UpToDate, Ready };

struct CheckResult {
  CheckStatus status = CheckStatus::Disabled;
  std::string version;  // set when Ready
};

class Updater {
 public:
  using Fetch =
      std::function<std::vector<unsigned char>(const std::string& url, std::uint64_t max_bytes)>;

  Updater(UpdateSettings settings, Fetch fetch, PendingUpdate& pending)
      : settings_(std::move(settings)), fetch_(std::move(fetch)), pending_(pending) {}

  // Throws UpdateError; PendingUpdate changes only when a newer release was downloaded and its
  // signature verified.
  CheckResult check();

  // Takes the pending update, verifies it again and replaces the program tree. Answers the path of
  // the new program, to be started with this process's arguments. Throws UpdateError ("No update
  // has been downloaded." without one); the taken update is then gone.
  std::filesystem::path install();

 private:
  UpdateSettings settings_;
  Fetch fetch_;
  PendingUpdate& pending_;
};

}  // namespace korvia::commands::updates

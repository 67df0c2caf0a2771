#pragma once

#include <filesystem>
#include <functional>

#include "channel/command_table.hpp"
#include "commands/updates/pending_update.hpp"
#include "commands/updates/updater.hpp"

namespace korvia::commands::updates {

struct UpdateServices {
  UpdateSettings settings;
  Updater::Fetch fetch;
  // Ends this process and starts `program` in its place with the same arguments.
  std::function<void(const std::filesystem::path& program)> relaunch;
};

// update_check, update_install
void register_commands(channel::CommandTable& table, PendingUpdate& pending,
                       UpdateServices services);

// The services of a real installation: the build's settings for the program in `program_dir` and
// HTTPS with the system's certificate authorities.
UpdateServices system_update_services(const std::filesystem::path& program_dir,
                                      std::function<void(const std::filesystem::path&)> relaunch);

}  // namespace korvia::commands::updates

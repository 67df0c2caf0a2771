#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "channel/command_table.hpp"
#include "commands/updates/pending_update.hpp"
#include "commands/updates/updater.hpp"

namespace korvia::commands::updates {

// Ends this process and starts `program` in its place with `files` open.
using Relaunch = std::function<void(const std::filesystem::path& program,
                                    const std::vector<std::string>& files)>;

struct UpdateServices {
  UpdateSettings settings;
  Updater::Fetch fetch;
  Relaunch relaunch;
  // Whether the user opened `path` in this run; only such files are handed to the new program.
  std::function<bool(const std::string& path)> opened;
};

// update_check, and update_install with `paths`: the files open in the UI, which the new
// program opens again
void register_commands(channel::CommandTable& table, PendingUpdate& pending,
                       UpdateServices services);

// The services of a real installation: the build's settings for the program in `program_dir` and
// HTTPS with the system's certificate authorities.
UpdateServices system_update_services(const std::filesystem::path& program_dir, Relaunch relaunch,
                                      std::function<bool(const std::string&)> opened);

}  // namespace korvia::commands::updates

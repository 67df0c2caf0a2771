#pragma once

#include "channel/command_table.hpp"
#include "commands/open_file/opened_files.hpp"

namespace korvia::commands::open_file {

// take_pending_files, stat_file, read_file_range, open_dialog
void register_commands(channel::CommandTable& table, OpenedFiles& opened, PendingFiles& pending);

}  // namespace korvia::commands::open_file

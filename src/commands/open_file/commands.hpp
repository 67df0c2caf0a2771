#pragma once

#include "app/command_table.hpp"

namespace korvia::commands::open_file {

// take_pending_files, stat_file, read_file_range, open_dialog
void register_open_file_commands(CommandTable& table);

}  // namespace korvia::commands::open_file

namespace korvia {
using commands::open_file::register_open_file_commands;
}

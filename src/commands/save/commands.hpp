#pragma once

#include "channel/command_table.hpp"
#include "commands/open_file/opened_files.hpp"

namespace korvia::commands::save {

// save_dialog, save_file
void register_commands(channel::CommandTable& table, open_file::OpenedFiles& opened);

}  // namespace korvia::commands::save

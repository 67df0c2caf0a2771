#pragma once

#include "channel/command_table.hpp"
#include "commands/open_file/opened_files.hpp"
#include "commands/save/save_buffer.hpp"

namespace korvia::commands::save {

// save_dialog, save_file; `take_buffer` serves save_file requests that name a save buffer
// (without it they are refused).
void register_commands(channel::CommandTable& table, open_file::OpenedFiles& opened,
                       TakeBuffer take_buffer = nullptr);

}  // namespace korvia::commands::save

#pragma once

#include "app/command_table.hpp"

namespace korvia::commands::save {

// save_dialog, save_file
void register_save_commands(CommandTable& table);

}  // namespace korvia::commands::save

namespace korvia {
using commands::save::register_save_commands;
}

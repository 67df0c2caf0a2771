#pragma once

#include "app/command_table.hpp"

namespace korvia::commands::print {

// native_print_available, native_print_dialog, native_print_run, native_print_cancel,
// print_system_dialog
void register_print_commands(CommandTable& table);

}  // namespace korvia::commands::print

namespace korvia {
using commands::print::register_print_commands;
}

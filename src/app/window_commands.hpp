#pragma once
// Window operations the UI layer drives itself, since the window has no system frame.

#include "app/command_table.hpp"

namespace korvia {

void register_window_commands(CommandTable& table);

}  // namespace korvia

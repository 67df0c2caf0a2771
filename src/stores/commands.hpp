#pragma once

#include "app/command_table.hpp"

namespace korvia::stores {

// recent_list, recent_add, recent_remove, recent_clear, position_get, position_set and the six
// signatures_* commands
void register_store_commands(CommandTable& table);

}  // namespace korvia::stores

namespace korvia {
using stores::register_store_commands;
}

#pragma once

#include "channel/command_table.hpp"
#include "commands/file_handles/file_handles.hpp"
#include "commands/open_file/opened_files.hpp"

namespace korvia::commands::file_handles {

// open_file_handle, open_save_buffer, close_file_handle
void register_commands(channel::CommandTable& table, const open_file::OpenedFiles& opened,
                       FileHandles& handles);

}  // namespace korvia::commands::file_handles

#pragma once
// The two saving commands: choosing a target and writing bytes to an allowed one.

#include <functional>
#include <optional>
#include <string>

#include "base/bytes.hpp"
#include "channel/command_table.hpp"
#include "commands/open_file/opened_files.hpp"
#include "commands/save/save_buffer.hpp"

namespace korvia::commands::save {

// Asks the user whether an existing file may be replaced.
using ConfirmReplace = std::function<bool(const std::string& path)>;

// The chosen path after the extension rule, added to `opened`; nothing when `chosen` is nothing
// or not valid UTF-8. The dialog asked about replacing the name the user typed; when the rule
// changed that name and a file of the new name exists, `confirm_replace` asks about it, and a
// refusal answers nothing as a cancel does.
std::optional<std::string> accept_chosen_target(open_file::OpenedFiles& opened,
                                                const std::optional<std::string>& chosen,
                                                const ConfirmReplace& confirm_replace);

// Shows the save dialog, starting in `default_dir` only when that names an existing folder.
std::optional<std::string> save_dialog(open_file::OpenedFiles& opened,
                                       const std::string& default_name,
                                       const std::optional<std::string>& default_dir);

// save_file: the `path` header, the raw body and the allowlist checked, then the bytes written by
// replace_file(). A request with a `handle` header and no body saves the save buffer of that
// handle instead, which `take_buffer` hands over (and which is freed however the save ends).
// Throws HostError.
void save_file(const open_file::OpenedFiles& opened, const channel::Headers& headers,
               const Bytes& body, const TakeBuffer& take_buffer = nullptr);

// The file a save_file request writes, as an order key: saves to one file run one after the other.
// Memory only (the allowlist's record of where the path led), so it is cheap on the main thread.
std::string save_target_key(const open_file::OpenedFiles& opened, const channel::Headers& headers);

}  // namespace korvia::commands::save

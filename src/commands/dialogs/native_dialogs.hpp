#pragma once
// The desktop's file chooser for opening and saving PDF files. Callable from any thread: the
// dialog itself always runs on the GTK main thread and the caller waits for its answer.

#include <optional>
#include <string>
#include <vector>

namespace korvia::commands::dialogs {

// The picked paths, in the dialog's order, as the file system spells them (not yet filtered);
// empty when cancelled.
std::vector<std::string> pick_files_to_open();

// The chosen path as the file system spells it, or nothing when cancelled. `start_folder` is used
// only when given.
std::optional<std::string> pick_file_to_save(const std::string& proposed_name,
                                             const std::optional<std::string>& start_folder);

// Answers every open file dialog and replace question as cancelled, so no worker keeps waiting on
// one. Main thread only; for quitting.
void cancel_open_dialogs();

// Asks whether the existing file `path` may be replaced; true only when the user says so.
bool confirm_replace(const std::string& path);

}  // namespace korvia::commands::dialogs

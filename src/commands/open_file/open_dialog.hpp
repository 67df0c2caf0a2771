#pragma once
// The open dialog's answer: the picked PDF files, added to the allowlist in one batch.

#include <string>
#include <vector>

#include "commands/open_file/opened_files.hpp"

namespace korvia::commands::open_file {

// Keeps the picks whose file name ends in ".pdf" (any ASCII case) and whose text is valid UTF-8,
// adds them to `opened` in one batch and answers them in the dialog's order.
std::vector<std::string> accept_picked_files(OpenedFiles& opened,
                                             const std::vector<std::string>& picked);

// Shows the dialog, waits for it and answers accept_picked_files() of the picks.
std::vector<std::string> open_dialog(OpenedFiles& opened);

}  // namespace korvia::commands::open_file

#pragma once
// Where a designated path leads on disk, and the check that it still leads there.

#include <filesystem>
#include <string>

#include "commands/open_file/opened_files.hpp"

namespace korvia::commands::open_file {

// The absolute form of `path` with every symbolic link of its existing part resolved; the part
// that does not exist yet is kept as written (lexically normalised).
std::filesystem::path resolve_designation(const std::string& path);

// True when the designated path still resolves to the place it did when it was designated. A
// link created or re-pointed since then makes this false.
bool still_leads_to(const Designation& designation);

}  // namespace korvia::commands::open_file

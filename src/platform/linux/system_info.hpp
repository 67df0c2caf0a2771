#pragma once

#include <filesystem>
#include <string>

namespace korvia::platform {

// The system description of this machine, from /etc/os-release (or /usr/lib/os-release) and the
// kernel release. Never fails: missing parts fall back as the description rules say.
std::string read_system_description();

// The folder that holds the running executable; empty when it cannot be found.
std::filesystem::path executable_dir();

}  // namespace korvia::platform

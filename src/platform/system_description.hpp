#pragma once
// The one-line system description shown in the About view and the feedback message, built from
// the os-release file and the kernel release.

#include <map>
#include <string>
#include <string_view>

namespace korvia::platform {

using OsRelease = std::map<std::string, std::string>;

// Parses os-release text: KEY=value lines, values optionally in single or double quotes with
// backslash escapes inside double quotes; comments, blank and malformed lines are ignored.
OsRelease parse_os_release(std::string_view text);

// "{name} (kernel {release})", or "{name}" when the release is unknown. name is PRETTY_NAME, else
// NAME, else "Linux".
std::string system_description(const OsRelease& os_release, std::string_view kernel_release);

}  // namespace korvia::platform

#pragma once
// The platform commands: platform_info, app_info, send_feedback and open_third_party_notices.

#include <filesystem>
#include <functional>
#include <string>

#include "channel/command_table.hpp"

namespace korvia::platform {

inline constexpr char kNoticesFileName[] = "THIRD_PARTY_NOTICES.txt";

// What the commands need from the system, replaceable in tests.
struct PlatformServices {
  std::string version;
  std::string feedback_address;
  // Whether the window shows a backdrop material (none exists on this platform).
  std::function<bool()> backdrop;
  std::function<std::string()> system_description;
  std::function<std::filesystem::path()> executable_dir;
  // Both throw std::exception whose text is the reason when nothing could open the target.
  std::function<void(const std::string& uri)> open_uri;
  std::function<void(const std::filesystem::path& path)> open_file;
};

// The services of this machine: GIO's default handlers, /proc/self/exe, os-release and uname.
PlatformServices system_platform_services();

// platform_info runs on the main thread; the others read files or start the desktop's handlers
// and run on the worker pool.
void register_commands(channel::CommandTable& table, PlatformServices services);

}  // namespace korvia::platform

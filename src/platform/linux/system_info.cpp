/*
 * Gathers facts about this machine: the os-release text and kernel release, handed to the shared
 * description builder, and the executable's folder from the /proc/self/exe link. Failures give
 * empty values, never exceptions.
 */
#include "platform/linux/system_info.hpp"

#include <sys/utsname.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/system_description.hpp"

namespace korvia::platform {

namespace {

std::string read_text(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string read_system_description() {
  std::string os_release = read_text("/etc/os-release");
  // The /usr/lib copy is read only when the /etc one is missing or empty.
  if (os_release.empty()) os_release = read_text("/usr/lib/os-release");
  utsname name{};
  const std::string kernel = uname(&name) == 0 ? name.release : "";
  return system_description(parse_os_release(os_release), kernel);
}

std::filesystem::path executable_dir() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : exe.parent_path();
}

}  // namespace korvia::platform

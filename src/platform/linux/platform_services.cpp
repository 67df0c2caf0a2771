/*
 * Fills PlatformServices from this machine. It sets the app version, a feedback address a build
 * may set through KORVIA_FEEDBACK_ADDRESS, no backdrop, the os-release description and the
 * executable's folder. Files and URIs open through GIO's default handler, with files passed as
 * file URIs.
 */
#include "base/app_version.hpp"
#include "platform/commands.hpp"
#include "platform/linux/shell.hpp"
#include "platform/linux/system_info.hpp"

#ifndef KORVIA_FEEDBACK_ADDRESS
#define KORVIA_FEEDBACK_ADDRESS "feedback@korvia.app"
#endif

namespace korvia::platform {

PlatformServices system_platform_services() {
  PlatformServices services;
  services.version = app_version();
  services.feedback_address = KORVIA_FEEDBACK_ADDRESS;
  services.backdrop = [] { return false; };
  services.system_description = read_system_description;
  services.executable_dir = executable_dir;
  services.open_uri = open_with_default_handler;
  services.open_file = [](const std::filesystem::path& path) {
    open_with_default_handler(file_uri(path.string()));
  };
  return services;
}

}  // namespace korvia::platform

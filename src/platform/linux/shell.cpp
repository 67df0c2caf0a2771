/*
 * Wraps two GIO calls, turning each failure into a ShellError that carries GIO's message, or a
 * fixed fallback text when GIO reported none.
 */
#include "platform/linux/shell.hpp"

#include <gio/gio.h>

#include "base/glib_ptr.hpp"

namespace korvia::platform {

void open_with_default_handler(const std::string& uri) {
  GError* raw_error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw_error)) {
    GErrorPtr error(raw_error);
    throw ShellError(error ? error->message : "no application could open it");
  }
}

std::string file_uri(const std::string& path) {
  GError* raw_error = nullptr;
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, &raw_error));
  GErrorPtr error(raw_error);
  if (!uri) throw ShellError(error ? error->message : "not an absolute path");
  return uri.get();
}

}  // namespace korvia::platform

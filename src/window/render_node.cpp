/*
 * Start-up helpers for machines without a GPU: one looks for a DRM render node in the DRI folder,
 * and the other two adjust glibc's allocator and GTK's renderer before any drawing begins.
 */
#include "window/render_node.hpp"

#include <glib.h>
#include <malloc.h>

#include <string_view>
#include <system_error>

namespace korvia::window {

bool has_render_node(const std::filesystem::path& dri_folder) {
  constexpr std::string_view kPrefix = "renderD";
  std::error_code error;
  for (std::filesystem::directory_iterator it(dri_folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    // A name that is only the prefix does not count. An error while listing the folder ends the
    // scan, and no node is reported.
    if (name.size() > kPrefix.size() && name.starts_with(kPrefix)) return true;
  }
  return false;
}

void keep_frame_buffers() {
  constexpr int kMiB = 1024 * 1024;
  mallopt(M_MMAP_THRESHOLD, 32 * kMiB);
  mallopt(M_TRIM_THRESHOLD, 64 * kMiB);
}

void prefer_software_drawing() {
  g_setenv("GSK_RENDERER", "cairo", FALSE);
  g_setenv("GDK_DEBUG", "gl-disable", FALSE);
}

}  // namespace korvia::window

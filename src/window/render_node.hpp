#pragma once
// Whether the machine has a GPU the web view can draw with.

#include <filesystem>

namespace korvia::window {

// True when `dri_folder` holds a DRM render node ("renderD" followed by its number). Without one,
// GL runs in software, and the web view's accelerated compositing only adds a software GL
// emulation (its set-up at start and every frame) to what the processor paints anyway.
bool has_render_node(const std::filesystem::path& dri_folder = "/dev/dri");

// Without a GPU: GTK draws the window with cairo, and sets up no GL of its own (it would otherwise
// bring up EGL on the software rasteriser when it opens the display, only to pick a visual: ~0.2 s
// of every start). Settings the user made in the environment are kept. Call before GTK starts.
void prefer_software_drawing();

// Without a GPU, GTK draws every frame of the window into fresh buffers of the window's size (some
// 4-5 MB each), and glibc gives buffers that large back to the kernel as soon as they are freed
// (as their own mappings, or by trimming the heap), so every frame faults its pages in again. Keeps
// them in the heap instead: a whole-window frame then costs this process some 21-29 ms of its main
// thread against 66-70 ms (1280x860 window, no GPU). At most 64 MiB of freed heap stay resident.
void keep_frame_buffers();

}  // namespace korvia::window

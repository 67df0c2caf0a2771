#pragma once
// Window operations the UI layer drives itself, since the window has no system frame.

#include <functional>

#include "channel/command_table.hpp"

namespace korvia::window {

class MainWindow;

struct WindowServices {
  // The window the UI layer runs in; null before it is built and after it is gone.
  std::function<MainWindow*()> main_window;
};

// window_show, window_minimize, window_toggle_maximize, maximize_vertically, window_close,
// window_destroy, window_set_title, window_set_close_guard, window_is_maximized,
// window_start_move, window_start_resize_top
void register_commands(channel::CommandTable& table, WindowServices services);

}  // namespace korvia::window

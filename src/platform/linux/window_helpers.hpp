#pragma once

#include <gtk/gtk.h>

namespace korvia::platform {

// Stretches the window to the full height of its monitor's work area, keeping its horizontal
// position and width; does nothing when the window is maximised.
//
// GTK 4 cannot place a window itself. On X11 the window manager is asked for the vertical
// maximised state (_NET_WM_STATE_MAXIMIZED_VERT) when it supports it; without one (a bare X
// server) the window is moved and resized directly to the work area. On Wayland only the height
// can be asked for; where the window ends up is the compositor's choice.
void maximize_vertically(GtkWindow* window);

}  // namespace korvia::platform

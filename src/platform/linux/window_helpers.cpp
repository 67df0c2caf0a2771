/*
 * Makes a GTK window span its monitor's height. maximize_vertically returns early for a null or
 * maximised window, a window without a surface, or when no monitor is found. It then tries the X11
 * path when built with X11 support, and otherwise only changes the window's default height.
 */
#include "platform/linux/window_helpers.hpp"

#ifdef KORVIA_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/x11/gdkx.h>
#endif

namespace korvia::platform {

namespace {

#ifdef KORVIA_HAVE_X11
// Returns false only for a non-X11 display, letting the caller fall back; both X11 branches report
// success.
bool maximize_vertically_x11(GtkWindow* window, GdkSurface* surface, GdkMonitor* monitor) {
  GdkDisplay* display = gdk_surface_get_display(surface);
  if (!GDK_IS_X11_DISPLAY(display)) return false;
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  const Window xid = gdk_x11_surface_get_xid(surface);
  GdkX11Screen* screen = gdk_x11_display_get_screen(display);

  if (gdk_x11_screen_supports_net_wm_hint(screen, "_NET_WM_STATE_MAXIMIZED_VERT")) {
    XClientMessageEvent message{};
    message.type = ClientMessage;
    message.window = xid;
    message.message_type = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE");
    message.format = 32;
    // data.l[2] stays 0, so no second state is changed.
    message.data.l[0] = 1;  // _NET_WM_STATE_ADD
    message.data.l[1] = static_cast<long>(
        gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE_MAXIMIZED_VERT"));
    message.data.l[3] = 1;  // sent by a normal application
    XSendEvent(xdisplay, gdk_x11_display_get_xrootwindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask,
               reinterpret_cast<XEvent*>(&message));
    XFlush(xdisplay);
    return true;
  }

  // The work area and widget width are in GDK's logical pixels and X11 uses device pixels, hence
  // the scale. Example: scale 2 with a work area at y 32 and height 1000 gives y 64 and height
  // 2000.
  GdkRectangle area{};
  gdk_x11_monitor_get_workarea(monitor, &area);
  const int scale = gdk_surface_get_scale_factor(surface);
  int x = 0;
  int y = 0;
  Window child = 0;
  // The window's origin in root coordinates keeps its current horizontal position.
  XTranslateCoordinates(xdisplay, xid, gdk_x11_display_get_xrootwindow(display), 0, 0, &x, &y,
                        &child);
  const int width = gtk_widget_get_width(GTK_WIDGET(window)) * scale;
  XMoveResizeWindow(xdisplay, xid, x, area.y * scale, static_cast<unsigned>(width),
                    static_cast<unsigned>(area.height * scale));
  XFlush(xdisplay);
  return true;
}
#endif

}  // namespace

void maximize_vertically(GtkWindow* window) {
  if (window == nullptr || gtk_window_is_maximized(window)) return;
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (surface == nullptr) return;
  GdkDisplay* display = gdk_surface_get_display(surface);
  GdkMonitor* monitor = gdk_display_get_monitor_at_surface(display, surface);
  if (monitor == nullptr) return;
#ifdef KORVIA_HAVE_X11
  if (maximize_vertically_x11(window, surface, monitor)) return;
#endif
  GdkRectangle geometry{};
  gdk_monitor_get_geometry(monitor, &geometry);
  // Uses the monitor's full geometry height rather than the work area, and only sets the default
  // size.
  gtk_window_set_default_size(window, gtk_widget_get_width(GTK_WIDGET(window)), geometry.height);
}

}  // namespace korvia::platform

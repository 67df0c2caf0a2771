#pragma once
// The one main window: frameless, hidden until the UI layer (or the watchdog) shows it, filled by
// the web view that runs the UI layer. Events reach the page through `emit_event`.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/glib_ptr.hpp"

namespace korvia::window {

struct MainWindowSettings {
  static constexpr const char* kTitle = "Korvia Viewer";
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 860;
  static constexpr int kMinWidth = 560;
  static constexpr int kMinHeight = 400;
};

class MainWindow {
 public:
  // Called on the main thread with the dropped paths (unfiltered) and the drop point in physical
  // pixels relative to the web view.
  using DropHandler =
      std::function<void(const std::vector<std::string>& paths, double x, double y)>;

  // `gpu`: whether the machine has a GPU render node to composite with (has_render_node).
  MainWindow(GtkApplication* app, WebKitWebContext* context, bool automation, bool gpu);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // False once the GTK window has been destroyed; every operation is then a no-op.
  bool alive() const { return window_ != nullptr; }
  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return web_view_; }

  void load(const std::string& uri);
  void set_drop_handler(DropHandler handler) { drop_handler_ = std::move(handler); }

  // Calls window.__korviaDispatch(name, payload) in the page; dropped when it cannot be delivered.
  void emit_event(const std::string& name, const nlohmann::json& payload);

  // `by` names who asked (for the start-up benchmark's log line).
  void show(const char* by = "ui");
  bool is_visible() const;
  void minimize();
  void toggle_maximize();
  bool is_maximized() const;
  void request_close();  // goes through the close guard
  void destroy();        // closes without asking
  void set_title(const std::string& title);
  void set_close_guard(bool enabled) { close_guard_ = enabled; }
  // Under automation, the addresses the page was refused, oldest first, so a test can tell that a
  // refused navigation has been decided; empty otherwise.
  const std::vector<std::string>& refused_navigations() const { return refused_navigations_; }
  // Starts an interactive resize from the top edge with the last pointer press. False when no
  // press is known.
  bool start_resize_top();
  // Starts moving the window with the last pointer press (the UI's own title bar). False when no
  // press is known.
  bool start_move();
  void maximize_vertically();
  // A later launch: restore from minimised, show, focus, in that order.
  void bring_to_front();

 private:
  struct PointerPress {
    GObjectPtr<GdkDevice> device;
    int button;
    double x;
    double y;
    guint32 time;
  };

  // With bench logging, "korvia-bench paint <start> <end>" (µs since 1970) for each frame the
  // window painted, the web view's latest picture in it; the pixels can reach the X server before
  // the frame ends, so both ends are told.
  static void on_realize_log_paints(GtkWidget* widget, gpointer self);
  static gboolean on_close_request(GtkWindow* window, gpointer self);
  static void on_destroy(GtkWidget* widget, gpointer self);
  static void on_maximized_changed(GObject* object, GParamSpec* pspec, gpointer self);
  static gboolean on_pointer_event(GtkEventControllerLegacy* controller, GdkEvent* event,
                                   gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static gboolean on_drop_accept(GtkDropTarget* target, GdkDrop* drop, gpointer self);
  static GdkDragAction on_drag_enter(GtkDropTarget* target, double x, double y, gpointer self);
  static GdkDragAction on_drag_motion(GtkDropTarget* target, double x, double y, gpointer self);
  static void on_drag_leave(GtkDropTarget* target, gpointer self);
  static gboolean on_drop(GtkDropTarget* target, const GValue* value, double x, double y,
                          gpointer self);

  void install_drop_target();
  // Window coordinates to physical pixels relative to the web view.
  nlohmann::json physical_point(double x, double y) const;

  GtkWindow* window_ = nullptr;
  WebKitWebView* web_view_ = nullptr;
  bool close_guard_ = false;
  bool automation_ = false;
  bool ui_asked_to_show_ = false;
  gint64 paint_started_us_ = 0;
  std::vector<std::string> refused_navigations_;
  bool last_maximized_ = false;
  nlohmann::json last_drag_point_;
  std::optional<PointerPress> last_press_;
  DropHandler drop_handler_;
};

}  // namespace korvia::window

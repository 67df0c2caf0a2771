#include "window/main_window.hpp"

#include <cstdlib>

#include "platform/linux/window_helpers.hpp"
#include "window/bench_log.hpp"
#include "window/ui_assets.hpp"

namespace korvia::window {

namespace {

void set_feature(WebKitSettings* settings, const char* identifier, bool enabled) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), identifier) == 0) {
      webkit_settings_set_feature_enabled(settings, feature, enabled);
      break;
    }
  }
  webkit_feature_list_unref(features);
}

// The web view is opaque and fills the window, so the window's own background is never seen; left
// in, a software renderer fills the whole window with it before drawing the web view over it on
// every frame.
void drop_window_background(GtkWindow* window) {
  // The display keeps its own reference to the provider.
  GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), "window.korvia-main { background: none; }", -1);
  gtk_style_context_add_provider_for_display(gtk_widget_get_display(GTK_WIDGET(window)),
                                             GTK_STYLE_PROVIDER(provider.get()),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_widget_add_css_class(GTK_WIDGET(window), "korvia-main");
}

bool is_ui_uri(const char* uri) {
  static const std::string prefix = std::string(kUiScheme) + "://" + kUiHost + "/";
  return uri != nullptr && std::string_view(uri).substr(0, prefix.size()) == prefix;
}

}  // namespace

MainWindow::MainWindow(GtkApplication* app, WebKitWebContext* context, bool automation, bool gpu)
    : automation_(automation) {
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(),
                                              std::getenv("KORVIA_DEVTOOLS") != nullptr);
  webkit_settings_set_enable_write_console_messages_to_stdout(
      settings.get(), std::getenv("KORVIA_CONSOLE") != nullptr);
  // Copying goes through the user's copy event; page scripts get no clipboard access of their own.
  webkit_settings_set_javascript_can_access_clipboard(settings.get(), FALSE);
  // The window stays hidden until the UI has drawn its first frame, and a hidden page's timers
  // would otherwise fire only on whole-second boundaries, holding back everything the start-up
  // schedules with a timer (a file named at launch among it). Once shown, a hidden (minimised)
  // window's page is throttled again as usual.
  set_feature(settings.get(), "HiddenPageDOMTimerThrottling", false);
  // Without a GPU, compositing through software GL costs the web process its GL set-up at start and
  // delays every frame reaching the window; painting on the processor directly is the faster path.
  if (!gpu) {
    webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings",
                                           settings.get(), "is-controlled-by-automation",
                                           automation, nullptr));
  window_ = GTK_WINDOW(gtk_application_window_new(app));
  gtk_window_set_title(window_, MainWindowSettings::kTitle);
  gtk_window_set_default_size(window_, MainWindowSettings::kWidth, MainWindowSettings::kHeight);
  gtk_widget_set_size_request(GTK_WIDGET(window_), MainWindowSettings::kMinWidth,
                              MainWindowSettings::kMinHeight);
  gtk_window_set_decorated(window_, FALSE);
  gtk_window_set_child(window_, GTK_WIDGET(web_view_));
  drop_window_background(window_);
  // Without a GPU every blink of a text caret in the page has the whole window drawn again on the
  // processor (60-90 ms of this thread each time, twice a second while an input has the focus,
  // taken from the engine's workers reading text on the same cores): the caret stays steady.
  if (!gpu) {
    g_object_set(gtk_widget_get_settings(GTK_WIDGET(window_)), "gtk-cursor-blink", FALSE, nullptr);
  }

  g_signal_connect(window_, "close-request", G_CALLBACK(on_close_request), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "notify::maximized", G_CALLBACK(on_maximized_changed), this);
  g_signal_connect(web_view_, "decide-policy", G_CALLBACK(on_decide_policy), this);

  // Remembers pointer presses (without consuming them) so a resize can start from the last one.
  GtkEventController* legacy = gtk_event_controller_legacy_new();
  gtk_event_controller_set_propagation_phase(legacy, GTK_PHASE_CAPTURE);
  g_signal_connect(legacy, "event", G_CALLBACK(on_pointer_event), this);
  gtk_widget_add_controller(GTK_WIDGET(window_), legacy);

  install_drop_target();
  if (bench_logging())
    g_signal_connect(window_, "realize", G_CALLBACK(on_realize_log_paints), this);
}

MainWindow::~MainWindow() {
  if (window_ != nullptr) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(web_view_, this);
    gtk_window_destroy(window_);
  }
}

void MainWindow::install_drop_target() {
  // Capture phase on the window: files dropped from outside reach us before the web view, which
  // would otherwise navigate to a dropped file. Drags that start inside the page are declined in
  // `accept` and stay the page's own.
  GtkDropTarget* target = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(target), GTK_PHASE_CAPTURE);
  g_signal_connect(target, "accept", G_CALLBACK(on_drop_accept), this);
  g_signal_connect(target, "enter", G_CALLBACK(on_drag_enter), this);
  g_signal_connect(target, "motion", G_CALLBACK(on_drag_motion), this);
  g_signal_connect(target, "leave", G_CALLBACK(on_drag_leave), this);
  g_signal_connect(target, "drop", G_CALLBACK(on_drop), this);
  gtk_widget_add_controller(GTK_WIDGET(window_), GTK_EVENT_CONTROLLER(target));
}

void MainWindow::load(const std::string& uri) {
  if (web_view_ == nullptr) return;
  webkit_web_view_load_uri(web_view_, uri.c_str());
  bench_mark("load-started");
}

void MainWindow::emit_event(const std::string& name, const nlohmann::json& payload) {
  if (web_view_ == nullptr) return;
  const auto dump = [](const nlohmann::json& value) {
    // ASCII-only JSON is also a valid script literal.
    return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  };
  const std::string script =
      "if (typeof window.__korviaDispatch === 'function') "
      "window.__korviaDispatch(" +
      dump(name) + ", " + dump(payload) + ");";
  webkit_web_view_evaluate_javascript(web_view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void MainWindow::show(const char* by) {
  if (window_ == nullptr) return;
  if (bench_logging() && !gtk_widget_get_visible(GTK_WIDGET(window_))) {
    g_printerr("korvia-bench window-shown %" G_GINT64_FORMAT " by=%s\n", g_get_real_time(), by);
  }
  // The UI asks once its first frame is drawn, whether or not the watchdog showed the window first.
  if (!ui_asked_to_show_ && g_strcmp0(by, "ui") == 0) {
    ui_asked_to_show_ = true;
    bench_mark("ui-drawn");
  }
  gtk_window_present(window_);
  if (web_view_ != nullptr) {
    set_feature(webkit_web_view_get_settings(web_view_), "HiddenPageDOMTimerThrottling", true);
  }
}

bool MainWindow::is_visible() const {
  return window_ != nullptr && gtk_widget_get_visible(GTK_WIDGET(window_));
}

void MainWindow::minimize() {
  if (window_ != nullptr) gtk_window_minimize(window_);
}

void MainWindow::toggle_maximize() {
  if (window_ == nullptr) return;
  if (gtk_window_is_maximized(window_)) {
    gtk_window_unmaximize(window_);
  } else {
    gtk_window_maximize(window_);
  }
}

bool MainWindow::is_maximized() const {
  return window_ != nullptr && gtk_window_is_maximized(window_);
}

void MainWindow::request_close() {
  if (window_ != nullptr) gtk_window_close(window_);
}

void MainWindow::destroy() {
  if (window_ != nullptr) gtk_window_destroy(window_);
}

void MainWindow::set_title(const std::string& title) {
  if (window_ != nullptr) gtk_window_set_title(window_, title.c_str());
}

bool MainWindow::start_resize_top() {
  if (window_ == nullptr || !last_press_) return false;
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
  if (surface == nullptr || !GDK_IS_TOPLEVEL(surface)) return false;
  gdk_toplevel_begin_resize(GDK_TOPLEVEL(surface), GDK_SURFACE_EDGE_NORTH,
                            last_press_->device.get(), last_press_->button, last_press_->x,
                            last_press_->y, last_press_->time);
  return true;
}

bool MainWindow::start_move() {
  if (window_ == nullptr || !last_press_) return false;
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
  if (surface == nullptr || !GDK_IS_TOPLEVEL(surface)) return false;
  gdk_toplevel_begin_move(GDK_TOPLEVEL(surface), last_press_->device.get(), last_press_->button,
                          last_press_->x, last_press_->y, last_press_->time);
  return true;
}

void MainWindow::maximize_vertically() {
  if (window_ != nullptr) platform::maximize_vertically(window_);
}

void MainWindow::bring_to_front() {
  if (window_ == nullptr) return;
  // gtk_window_present restores a minimised window, maps it and asks for focus.
  gtk_window_unminimize(window_);
  gtk_widget_set_visible(GTK_WIDGET(window_), TRUE);
  gtk_window_present(window_);
}

nlohmann::json MainWindow::physical_point(double x, double y) const {
  double vx = x;
  double vy = y;
  if (window_ != nullptr && web_view_ != nullptr) {
    gtk_widget_translate_coordinates(GTK_WIDGET(window_), GTK_WIDGET(web_view_), x, y, &vx, &vy);
  }
  const int scale = web_view_ != nullptr ? gtk_widget_get_scale_factor(GTK_WIDGET(web_view_)) : 1;
  return {{"x", vx * scale}, {"y", vy * scale}};
}

void MainWindow::on_realize_log_paints(GtkWidget* widget, gpointer self) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
  g_signal_connect(clock, "before-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                     static_cast<MainWindow*>(self)->paint_started_us_ = g_get_real_time();
                   }),
                   self);
  g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                     g_printerr("korvia-bench paint %" G_GINT64_FORMAT " %" G_GINT64_FORMAT "\n",
                                static_cast<MainWindow*>(self)->paint_started_us_,
                                g_get_real_time());
                   }),
                   self);
}

gboolean MainWindow::on_close_request(GtkWindow*, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  if (!window->close_guard_) return FALSE;
  window->emit_event("close-requested", nullptr);
  return TRUE;
}

void MainWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  window->window_ = nullptr;
  window->web_view_ = nullptr;
}

void MainWindow::on_maximized_changed(GObject*, GParamSpec*, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  const bool maximized = window->is_maximized();
  if (maximized == window->last_maximized_) return;
  window->last_maximized_ = maximized;
  window->emit_event("window-maximized", {{"maximized", maximized}});
}

gboolean MainWindow::on_pointer_event(GtkEventControllerLegacy*, GdkEvent* event, gpointer self) {
  if (gdk_event_get_event_type(event) != GDK_BUTTON_PRESS) return FALSE;
  auto* window = static_cast<MainWindow*>(self);
  double x = 0;
  double y = 0;
  if (!gdk_event_get_position(event, &x, &y)) return FALSE;
  window->last_press_ = PointerPress{retain(gdk_event_get_device(event)),
                                     static_cast<int>(gdk_button_event_get_button(event)), x, y,
                                     gdk_event_get_time(event)};
  return FALSE;
}

gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer self) {
  // The UI layer never leaves its own origin; anything else (a dropped link, a stray navigation,
  // a new window) is refused rather than loaded into the window that holds the command channel.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      (is_ui_uri(uri) || g_strcmp0(uri, "about:blank") == 0)) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  auto* window = static_cast<MainWindow*>(self);
  if (window->automation_) window->refused_navigations_.emplace_back(uri != nullptr ? uri : "");
  return TRUE;
}

gboolean MainWindow::on_drop_accept(GtkDropTarget*, GdkDrop* drop, gpointer) {
  if (gdk_drop_get_drag(drop) != nullptr) return FALSE;
  return gdk_content_formats_contain_gtype(gdk_drop_get_formats(drop), GDK_TYPE_FILE_LIST);
}

GdkDragAction MainWindow::on_drag_enter(GtkDropTarget*, double x, double y, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  window->last_drag_point_ = window->physical_point(x, y);
  window->emit_event("drag-enter", window->last_drag_point_);
  return GDK_ACTION_COPY;
}

GdkDragAction MainWindow::on_drag_motion(GtkDropTarget*, double x, double y, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  window->last_drag_point_ = window->physical_point(x, y);
  window->emit_event("drag-over", window->last_drag_point_);
  return GDK_ACTION_COPY;
}

void MainWindow::on_drag_leave(GtkDropTarget*, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  const nlohmann::json point = window->last_drag_point_.is_null()
                                   ? nlohmann::json{{"x", 0}, {"y", 0}}
                                   : window->last_drag_point_;
  window->emit_event("drag-leave", point);
}

gboolean MainWindow::on_drop(GtkDropTarget*, const GValue* value, double x, double y,
                             gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  if (!G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) return FALSE;
  std::vector<std::string> paths;
  auto* files = static_cast<GdkFileList*>(g_value_get_boxed(value));
  GSList* list = files != nullptr ? gdk_file_list_get_files(files) : nullptr;
  for (GSList* item = list; item != nullptr; item = item->next) {
    GCharPtr path(g_file_get_path(G_FILE(item->data)));
    if (path) paths.emplace_back(path.get());
  }
  g_slist_free(list);
  const auto point = window->physical_point(x, y);
  if (window->drop_handler_) {
    window->drop_handler_(paths, point["x"].get<double>(), point["y"].get<double>());
  }
  return TRUE;
}

}  // namespace korvia::window

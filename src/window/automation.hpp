#pragma once
// Lets WebKitWebDriver drive the real program (set KORVIA_AUTOMATION): the web context accepts an
// automation session and hands it the main window's web view.

#include <webkit/webkit.h>

#include <functional>

#include "channel/command_table.hpp"
#include "window/window_commands.hpp"

namespace korvia::window {

bool automation_requested();

// Under automation, KORVIA_AUTOMATION_HOLD_UI=1 starts the window on a blank page, so a test can
// act while no UI layer listens yet and then load the UI itself.
bool automation_holds_ui();

class Automation {
 public:
  using ViewProvider = std::function<WebKitWebView*()>;

  explicit Automation(ViewProvider provider) : provider_(std::move(provider)) {}
  void enable(WebKitWebContext* context);

 private:
  static void on_started(WebKitWebContext* context, WebKitAutomationSession* session,
                         gpointer self);
  static WebKitWebView* on_create_web_view(WebKitAutomationSession* session, gpointer self);

  ViewProvider provider_;
};

// Commands that exist only under automation, for the end-to-end tests of the channel and the
// window.
void register_automation_commands(channel::CommandTable& table, WindowServices services);

}  // namespace korvia::window

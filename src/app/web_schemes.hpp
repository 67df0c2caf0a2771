#pragma once
// The two custom URI schemes of the web view: korvia:// serves the stored UI build, ipc:// carries
// the commands.

#include <webkit/webkit.h>

#include <functional>

#include "app/app_state.hpp"
#include "app/command_table.hpp"
#include "app/worker_pool.hpp"

namespace korvia {

class MainWindow;

// Marks both schemes secure and ipc:// CORS-enabled; must run before any page loads.
void register_scheme_security(WebKitWebContext* context);

void register_ui_scheme(WebKitWebContext* context);

// Answers `POST ipc://localhost/{command}` from the main window's page. Sync commands run in the
// scheme callback on the main thread; Async ones on the pool, finishing back on the main thread.
class IpcScheme {
 public:
  using WindowLookup = std::function<MainWindow*(WebKitWebView*)>;

  IpcScheme(const CommandTable& table, AppState& state, WorkerPool& pool, WindowLookup lookup);
  void register_on(WebKitWebContext* context);

 private:
  static void on_request(WebKitURISchemeRequest* request, gpointer self);
  void handle(WebKitURISchemeRequest* request);

  const CommandTable& table_;
  AppState& state_;
  WorkerPool& pool_;
  WindowLookup lookup_;
};

}  // namespace korvia

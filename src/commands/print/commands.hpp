#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "channel/command_table.hpp"
#include "commands/print/print_jobs.hpp"

namespace korvia::commands::print {

// The window the web view's print dialog belongs to; both null when there is none.
struct PrintTarget {
  GtkWindow* window = nullptr;
  WebKitWebView* web_view = nullptr;
};

struct PrintServices {
  // Sends a "print-progress" event to the UI layer; callable from any thread.
  std::function<void(const nlohmann::json& payload)> emit_progress;
  // Read on the main thread.
  std::function<PrintTarget()> target;
};

// native_print_available, native_print_dialog, native_print_run, native_print_cancel,
// print_system_dialog (the dialog of the web view's print, answering the chosen paper) and
// print_system_run (the web view's print with what that dialog chose)
void register_commands(channel::CommandTable& table, PrintJobs& jobs, PrintServices services);

}  // namespace korvia::commands::print

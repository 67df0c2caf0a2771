#include "commands/print/system_print.hpp"

#include <webkit/webkit.h>

#include <future>
#include <memory>
#include <stdexcept>

namespace korvia::commands::print {
namespace {

struct SystemPrint {
  std::function<PrintTarget()> target;
  std::shared_ptr<std::string> error = std::make_shared<std::string>();
  std::promise<void> done;
};

void send_afterprint(WebKitWebView* view) {
  webkit_web_view_evaluate_javascript(view, "window.dispatchEvent(new Event('afterprint'));", -1,
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void on_print_ended(WebKitPrintOperation* operation, gpointer view) {
  send_afterprint(WEBKIT_WEB_VIEW(view));
  g_object_unref(operation);
}

void on_print_failed(WebKitPrintOperation*, GError*, gpointer) {
  // "finished" follows and does the clean-up.
}

void run(SystemPrint& print) {
  const PrintTarget target = print.target ? print.target() : PrintTarget{};
  WebKitWebView* view = target.web_view;
  if (view == nullptr) {
    *print.error = "The print dialog could not be opened: the window has no web view";
    return;
  }
  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), nullptr);
  const WebKitPrintOperationResponse response =
      webkit_print_operation_run_dialog(operation, target.window);
  if (response == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
    // Printing goes on after the dialog; the operation lives until it has finished.
    g_signal_connect(operation, "finished", G_CALLBACK(on_print_ended), view);
  } else {
    send_afterprint(view);
    g_object_unref(operation);
  }
}

struct Invocation {
  std::unique_ptr<SystemPrint> print;
};

gboolean run_on_main(gpointer data) {
  auto* invocation = static_cast<Invocation*>(data);
  run(*invocation->print);
  invocation->print->done.set_value();
  return G_SOURCE_REMOVE;
}

void drop_invocation(gpointer data) { delete static_cast<Invocation*>(data); }

}  // namespace

void show_system_print_dialog(const std::function<PrintTarget()>& target) {
  auto print = std::make_unique<SystemPrint>();
  print->target = target;
  const std::shared_ptr<std::string> error = print->error;
  std::future<void> finished = print->done.get_future();
  GMainContext* main_context = g_main_context_default();
  if (g_main_context_is_owner(main_context)) {
    run(*print);
  } else {
    // Dropped unrun when the main loop has ended: the broken promise reports it.
    g_main_context_invoke_full(main_context, G_PRIORITY_DEFAULT, run_on_main,
                               new Invocation{std::move(print)}, drop_invocation);
    try {
      finished.get();
    } catch (const std::future_error&) {
      throw std::runtime_error("receiving on a closed channel");
    }
  }
  if (!error->empty()) throw std::runtime_error(*error);
}

}  // namespace korvia::commands::print

/*
 * Prints the web view through WebKit in two steps. choose_system_print shows the dialog and keeps
 * the confirmed settings in PrintJobs. run_system_print then takes those settings, posts
 * start_print to the main thread and blocks on SystemRun's promise. The operation's failed handler
 * only records the error text, while finished sends afterprint and fulfils the promise, so
 * run_system_print reads `error` only after its wait has ended.
 */
#include "commands/print/system_print.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/main_thread.hpp"

namespace korvia::commands::print {
namespace {

// The target is asked each time this runs, so the event goes to whatever web view exists at that
// moment. With no target or no web view, nothing is sent.
void send_afterprint(const std::function<PrintTarget()>& target) {
  const PrintTarget now = target ? target() : PrintTarget{};
  if (now.web_view == nullptr) return;
  webkit_web_view_evaluate_javascript(now.web_view,
                                      "window.dispatchEvent(new Event('afterprint'));", -1, nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

// One print of the web view. The waiting command thread reads `error` once `done` is set; when
// the last owner lets go unanswered (the main loop ended), the broken promise tells it.
struct SystemRun {
  std::function<PrintTarget()> target;
  std::vector<std::uint8_t> settings;
  std::string error;
  std::promise<void> done;
};
using SystemRunPtr = std::shared_ptr<SystemRun>;

// WebKit emits finished after failed, so this handler only records the text and leaves the promise
// to on_finished. A null error leaves just the prefix.
void on_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  auto& run = **static_cast<SystemRunPtr*>(data);
  run.error = std::string("Printing failed. ") + (error != nullptr ? error->message : "");
}

// The shared pointer is copied out first: the unref below can free the operation, and with it the
// handler data this pointer was read from.
void on_finished(WebKitPrintOperation* operation, gpointer data) {
  SystemRunPtr run = *static_cast<SystemRunPtr*>(data);
  send_afterprint(run->target);
  run->done.set_value();
  // The reference taken when printing started; the handlers' data goes with the operation.
  g_object_unref(operation);
}

void drop_handler_data(gpointer data, GClosure*) { delete static_cast<SystemRunPtr*>(data); }

// Runs on the main thread. Each early return fulfils the promise itself, because no operation
// exists yet that could emit finished.
void start_print(const SystemRunPtr& run) {
  const PrintTarget target = run->target ? run->target() : PrintTarget{};
  if (target.web_view == nullptr) {
    run->error = "The print dialog could not be opened: the window has no web view";
    run->done.set_value();
    return;
  }
  std::optional<PrintSetup> chosen = read_print_setup(run->settings);
  if (!chosen) {
    run->error = "Printing failed. The chosen print settings could not be read.";
    run->done.set_value();
    return;
  }
  GtkPageSetup* setup = chosen->page_setup.get();
  // The sheets are laid out for the whole paper and carry their margins themselves.
  gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_POINTS);

  WebKitPrintOperation* operation = webkit_print_operation_new(target.web_view);
  webkit_print_operation_set_print_settings(operation, chosen->settings.get());
  webkit_print_operation_set_page_setup(operation, setup);
  // Each handler gets its own heap copy of the shared pointer, deleted by drop_handler_data
  // together with the handler, so the SystemRun outlives every signal.
  g_signal_connect_data(operation, "failed", G_CALLBACK(on_failed), new SystemRunPtr(run),
                        drop_handler_data, GConnectFlags{});
  g_signal_connect_data(operation, "finished", G_CALLBACK(on_finished), new SystemRunPtr(run),
                        drop_handler_data, GConnectFlags{});
  webkit_print_operation_print(operation);
}

}  // namespace

std::optional<PaperSize> choose_system_print(PrintJobs& jobs,
                                             const std::function<PrintTarget()>& target) {
  // No current page or orientation to offer: the sheets are the pages, already laid out.
  std::optional<DialogChoice> choice =
      show_print_dialog({0, std::nullopt, jobs.remembered_printer()});
  if (!choice) {
    // A cancelled dialog still sends afterprint, on the main thread. `target` is copied into the
    // task so that it outlives this call.
    post_to_main([target] { send_afterprint(target); });
    return std::nullopt;
  }
  jobs.remember_printer(choice->settings);
  // The settings are remembered as a copy before this move, because the move leaves
  // choice->settings empty.
  jobs.set_pending_system_print(std::move(choice->settings));
  return choice->paper;
}

void run_system_print(PrintJobs& jobs, const std::function<PrintTarget()>& target) {
  std::optional<std::vector<std::uint8_t>> settings = jobs.take_pending_system_print();
  if (!settings) throw std::runtime_error("Choose a printer first.");
  auto run = std::make_shared<SystemRun>();
  run->target = target;
  run->settings = std::move(*settings);
  std::future<void> finished = run->done.get_future();
  post_to_main([run] { start_print(run); });
  try {
    finished.get();
  } catch (const std::future_error&) {
    throw std::runtime_error("receiving on a closed channel");
  }
  if (!run->error.empty()) throw std::runtime_error(run->error);
}

}  // namespace korvia::commands::print

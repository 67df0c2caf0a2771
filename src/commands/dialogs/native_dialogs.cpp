/*
 * Shows GTK file choosers and a replace question on the main thread for callers that block until
 * the user answers. Each dialog is a WaitingRun on the caller's stack, registered in a
 * process-wide list. show_and_wait either hands the show function to the main context and waits on
 * the run's promise, or, on the main thread, turns the loop until the promise is ready. The
 * response handler or cancel_open_dialogs fills in the run and fulfils the promise. The cancelled
 * flag makes sure only the first of the two sets it.
 */
#include "commands/dialogs/native_dialogs.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <future>
#include <mutex>

namespace korvia::commands::dialogs {
namespace {

// One dialog in flight. It lives on the waiting caller's stack: the caller blocks until `done` is
// fulfilled, which is the main thread's last touch of it.
struct WaitingRun {
  WaitingRun() = default;
  WaitingRun(const WaitingRun&) = delete;
  WaitingRun& operator=(const WaitingRun&) = delete;
  virtual ~WaitingRun() = default;

  // Closes the dialog unanswered, as if the user had cancelled it. Main thread only.
  void cancel() {
    // The guard matters because std::promise::set_value throws when called a second time.
    if (cancelled) return;
    cancelled = true;
    close_unanswered();
    done.set_value();
  }

  bool cancelled = false;  // answered or cancelled; main thread only
  std::promise<void> done;

 private:
  virtual void close_unanswered() = 0;
};

struct DialogRun : WaitingRun {
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  // Called after the PDF filter is added and before the dialog is shown.
  std::function<void(GtkFileChooser*)> prepare;
  std::vector<std::string> picked;
  GtkFileChooserNative* dialog = nullptr;

 private:
  void close_unanswered() override {
    // A cancelled chooser yields an empty pick list.
    picked.clear();
    if (dialog == nullptr) return;
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog));
    // Drops the reference that gtk_file_chooser_native_new gave show_dialog.
    g_object_unref(dialog);
    dialog = nullptr;
  }
};

// The dialogs a worker is waiting on, so that quitting can answer them as cancelled: a worker
// left waiting would keep the process alive.
class OpenDialogs {
 public:
  void add(WaitingRun* run) {
    std::lock_guard lock(mutex_);
    runs_.push_back(run);
  }
  void remove(WaitingRun* run) {
    std::lock_guard lock(mutex_);
    std::erase(runs_, run);
  }
  // Under the lock, so no waiting worker can leave (and end its run) meanwhile.
  template <typename Action>
  void for_each(Action action) {
    std::lock_guard lock(mutex_);
    // Holding the lock means a worker's remove waits until every cancel has finished, so no run
    // ends while it is touched here.
    for (WaitingRun* run : runs_) action(run);
  }

 private:
  std::mutex mutex_;
  std::vector<WaitingRun*> runs_;
};

OpenDialogs& open_dialogs() {
  // A function-local static is built once, on first use, even when several threads reach it.
  static OpenDialogs dialogs;
  return dialogs;
}

std::optional<std::string> path_of(GFile* file) {
  if (file == nullptr) return std::nullopt;
  char* path = g_file_get_path(file);
  if (path == nullptr) return std::nullopt;  // not a local file
  std::string text(path);
  g_free(path);
  return text;
}

void on_response(GtkNativeDialog* native, int response, gpointer data) {
  auto* run = static_cast<DialogRun*>(data);
  // The run was already cancelled, so a late response is ignored.
  if (run->cancelled) return;
  if (response == GTK_RESPONSE_ACCEPT) {
    // Both the list and each item come back as new references and are unreferenced below.
    GListModel* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(native));
    const guint count = g_list_model_get_n_items(files);
    for (guint i = 0; i < count; ++i) {
      auto* file = static_cast<GFile*>(g_list_model_get_item(files, i));
      // Picks that are not local files are skipped.
      if (std::optional<std::string> path = path_of(file)) run->picked.push_back(*path);
      g_object_unref(file);
    }
    g_object_unref(files);
  }
  gtk_native_dialog_destroy(native);
  g_object_unref(run->dialog);
  // Cleared so a later close_unanswered finds nothing to destroy.
  run->dialog = nullptr;
  run->cancelled = true;  // answered: a later cancel does nothing
  run->done.set_value();
}

gboolean show_dialog(gpointer data) {
  auto* run = static_cast<DialogRun*>(data);
  // A cancel that arrived before this idle callback ran means nothing is shown.
  if (run->cancelled) return G_SOURCE_REMOVE;
  GtkWindow* parent = nullptr;
  // The active window becomes the parent only when the default application is a GtkApplication;
  // otherwise the dialog has no parent.
  if (GApplication* app = g_application_get_default(); app != nullptr && GTK_IS_APPLICATION(app)) {
    parent = gtk_application_get_active_window(GTK_APPLICATION(app));
  }
  run->dialog = gtk_file_chooser_native_new(nullptr, parent, run->action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(run->dialog);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, "PDF documents");
  gtk_file_filter_add_suffix(filter, "pdf");
  gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes its own reference
  g_object_unref(filter);
  if (run->prepare) run->prepare(chooser);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(run->dialog), TRUE);
  // The raw run pointer is safe here only because its caller stays blocked until `done` is
  // fulfilled.
  g_signal_connect(run->dialog, "response", G_CALLBACK(on_response), run);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(run->dialog));
  return G_SOURCE_REMOVE;
}

// Shows a dialog with `show` on the main thread and waits until `finished` is ready.
void show_and_wait(GSourceFunc show, gpointer data, std::future<void>& finished) {
  GMainContext* main_context = g_main_context_default();
  // True only for the thread that currently owns the default context.
  if (g_main_context_is_owner(main_context)) {
    // Already on the main thread (no worker in between): keep the loop turning while waiting.
    show(data);
    while (finished.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      // Each turn blocks until an event arrives, so waiting does not spin.
      g_main_context_iteration(main_context, TRUE);
    }
  } else {
    // From a worker: the show function runs later on the main context while this thread blocks on
    // the future.
    g_main_context_invoke(main_context, show, data);
    finished.wait();
  }
}

std::vector<std::string> run_dialog(DialogRun& run) {
  std::future<void> finished = run.done.get_future();
  // Registered before showing, so quitting can cancel a dialog that has not appeared yet.
  open_dialogs().add(&run);
  show_and_wait(show_dialog, &run, finished);
  // Removed only after the wait; the registry's lock keeps a cancel in progress from outliving the
  // run.
  open_dialogs().remove(&run);
  return std::move(run.picked);
}

struct QuestionRun : WaitingRun {
  std::string path;
  bool replace = false;
  GtkWidget* dialog = nullptr;

 private:
  void close_unanswered() override {
    // An unanswered question means the file is not replaced.
    replace = false;
    if (dialog == nullptr) return;
    gtk_window_destroy(GTK_WINDOW(dialog));
    dialog = nullptr;
  }
};

gboolean show_question(gpointer data) {
  auto* run = static_cast<QuestionRun*>(data);
  if (run->cancelled) return G_SOURCE_REMOVE;
  GtkWindow* parent = nullptr;
  if (GApplication* app = g_application_get_default(); app != nullptr && GTK_IS_APPLICATION(app)) {
    parent = gtk_application_get_active_window(GTK_APPLICATION(app));
  }
  // Only the file's base name goes into the question; the string is freed below.
  char* name = g_path_get_basename(run->path.c_str());
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                             "\u201c%s\u201d already exists. Do you want to replace it?", name);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                           "Saving replaces its contents with this document.");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Cancel", GTK_RESPONSE_CANCEL, "Replace",
                         GTK_RESPONSE_ACCEPT, nullptr);
  // Cancel is the default response, so pressing Enter does not replace the file.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  g_signal_connect(dialog, "response",
                   G_CALLBACK(+[](GtkDialog* self, int response, gpointer data) {
                     auto* run = static_cast<QuestionRun*>(data);
                     if (run->cancelled) return;
                     run->cancelled = true;  // answered: a later cancel does nothing
                     run->replace = response == GTK_RESPONSE_ACCEPT;
                     // Cleared before the destroy call so a later close_unanswered does not
                     // destroy the window twice.
                     run->dialog = nullptr;
                     gtk_window_destroy(GTK_WINDOW(self));
                     run->done.set_value();
                   }),
                   run);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_free(name);
  run->dialog = dialog;
  gtk_window_present(GTK_WINDOW(dialog));
  return G_SOURCE_REMOVE;
}

}  // namespace

std::vector<std::string> pick_files_to_open() {
  DialogRun run;
  run.action = GTK_FILE_CHOOSER_ACTION_OPEN;
  run.prepare = [](GtkFileChooser* chooser) {
    // The open chooser lets the user select several files.
    gtk_file_chooser_set_select_multiple(chooser, TRUE);
  };
  return run_dialog(run);
}

void cancel_open_dialogs() {
  // Cancels every registered run; because cancel touches GTK, it must be called on the main
  // thread.
  open_dialogs().for_each([](WaitingRun* run) { run->cancel(); });
}

bool confirm_replace(const std::string& path) {
  QuestionRun run;
  run.path = path;
  std::future<void> finished = run.done.get_future();
  open_dialogs().add(&run);
  show_and_wait(show_question, &run, finished);
  open_dialogs().remove(&run);
  return run.replace;
}

std::optional<std::string> pick_file_to_save(const std::string& proposed_name,
                                             const std::optional<std::string>& start_folder) {
  DialogRun run;
  run.action = GTK_FILE_CHOOSER_ACTION_SAVE;
  // Capturing by reference is valid because run_dialog blocks until the dialog is finished, inside
  // this function.
  run.prepare = [&](GtkFileChooser* chooser) {
    if (start_folder) {
      GFile* folder = g_file_new_for_path(start_folder->c_str());
      gtk_file_chooser_set_current_folder(chooser, folder, nullptr);
      g_object_unref(folder);
    }
    gtk_file_chooser_set_current_name(chooser, proposed_name.c_str());
  };
  std::vector<std::string> picked = run_dialog(run);
  // A cancelled dialog or a pick that is not a local file leaves the list empty; otherwise only
  // the first pick is used.
  if (picked.empty()) return std::nullopt;
  return picked.front();
}

}  // namespace korvia::commands::dialogs

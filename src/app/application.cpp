/*
 * Assembles the viewer process around one GtkApplication. The constructor connects the
 * command-line, activate and startup signals and fills the command table from each feature. The
 * first command-line signal builds the window and opens the stores, and each later one hands its
 * PDF files to the running window. Commands reach shared state through lambdas that capture this,
 * so the destructor cancels dialogs, destroys stray windows and stops the pool before the window
 * goes. run_process wraps this: it runs the print worker instead when asked, and after the loop
 * ends it execs an updated program if one was requested.
 */
#include "app/application.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/main_thread.hpp"
#include "commands/dialogs/native_dialogs.hpp"
#include "commands/file_handles/commands.hpp"
#include "commands/file_handles/page_link.hpp"
#include "commands/open_file/commands.hpp"
#include "commands/open_file/launch_paths.hpp"
#include "commands/print/commands.hpp"
#include "commands/save/commands.hpp"
#include "commands/updates/commands.hpp"
#include "platform/commands.hpp"
#include "platform/data_protection.hpp"
#include "platform/linux/system_info.hpp"
#include "printing/print_worker.hpp"
#include "window/bench_log.hpp"
#include "window/ui_assets.hpp"
#include "window/ui_scheme.hpp"
#include "window/window_commands.hpp"

namespace korvia {

namespace {

// Skips argv[0], the program itself, and copies the rest before g_strfreev frees the array;
// "viewer a.pdf -x" gives {"a.pdf", "-x"}.
std::vector<std::string> arguments_after_program(GApplicationCommandLine* command_line) {
  int argc = 0;
  gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  g_strfreev(argv);
  return arguments;
}

// Only an absolute working folder is passed on. A missing or relative one gives nullopt, and
// select_pdf_arguments then drops relative arguments instead of joining them to an unknown base.
std::optional<std::filesystem::path> working_folder(GApplicationCommandLine* command_line) {
  const gchar* cwd = g_application_command_line_get_cwd(command_line);
  if (cwd == nullptr || *cwd != '/') return std::nullopt;
  return std::filesystem::path(cwd);
}

// Gives up the single-instance name, so that a new launch starts a window of its own straight away
// instead of handing its files to a process that is only finishing its work.
void release_single_instance_name(GApplication* app) {
  GDBusConnection* bus = g_application_get_dbus_connection(app);
  // Without a bus connection there is no name to release.
  if (bus == nullptr) return;
  // A synchronous ReleaseName call to the bus daemon with a 2000 ms timeout. The reply is only
  // unreffed; its result code is not read.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
      g_variant_new("(s)", kApplicationId), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000,
      nullptr, nullptr);
  if (reply != nullptr) g_variant_unref(reply);
}

// Destroys every window left besides `keep`: a dialog still open (the print dialog, say) will never
// be answered once the loop has ended, and destroying it lets the worker waiting on it go.
void destroy_other_windows(GtkWindow* keep) {
  // Windows are first collected with their own references and destroyed in a second loop, so
  // destroying one never changes the toplevels list while it is being indexed.
  GListModel* toplevels = gtk_window_get_toplevels();
  std::vector<GObjectPtr<GtkWindow>> left;
  for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
    GObjectPtr<GtkWindow> window(static_cast<GtkWindow*>(g_list_model_get_item(toplevels, i)));
    if (window.get() != keep) left.push_back(std::move(window));
  }
  for (const GObjectPtr<GtkWindow>& window : left) gtk_window_destroy(window.get());
}

}  // namespace

// The web_view_link lambda hands out the web view only while the window exists and is alive, so
// file handles never reach a destroyed view.
Application::Application(bool gpu)
    : app_(gtk_application_new(kApplicationId, G_APPLICATION_HANDLES_COMMAND_LINE)),
      file_handles_(commands::file_handles::web_view_link([this]() -> WebKitWebView* {
        return window_ && window_->alive() ? window_->web_view() : nullptr;
      })),
      gpu_(gpu) {
  // A null GtkApplication leaves nothing to run; the exception reaches run_process, which prints
  // it and exits with 1.
  if (!app_) throw std::runtime_error("error while building Korvia Viewer");
  // Single instance first: the command-line handler is the second-launch handler as well.
  g_signal_connect(app_.get(), "command-line", G_CALLBACK(on_command_line), this);
  // With G_APPLICATION_HANDLES_COMMAND_LINE, the window is built from the command-line handler, so
  // activate only raises a window that already exists.
  g_signal_connect(app_.get(), "activate", G_CALLBACK(on_activate), this);
  // Runs after GtkApplication's own start-up: the single-instance name is ours and GTK is
  // initialised (display, settings, GL), so the bench can tell that time from ours.
  g_signal_connect(app_.get(), "startup",
                   G_CALLBACK(+[](GApplication*, gpointer) { window::bench_mark("gtk-started"); }),
                   nullptr);

  // Everything is registered in the constructor, before run() starts the loop, so the table is
  // complete before the IPC scheme can deliver any request.
  register_commands();
}

void Application::register_commands() {
  window::register_commands(table_, {[this] { return window_.get(); }});
  platform::register_commands(table_, platform::system_platform_services());
  commands::open_file::register_commands(table_, opened_files_, pending_files_);
  commands::file_handles::register_commands(table_, opened_files_, file_handles_);
  // Save commands take file buffers out of file_handles_ by their numeric handle.
  commands::save::register_commands(table_, opened_files_, [this](std::uint32_t handle) {
    return file_handles_.take_buffer(handle);
  });
  commands::print::register_commands(table_, print_jobs_, print_services());
  stores::register_commands(table_, stores_, allowlist());
  commands::updates::register_commands(
      table_, pending_update_,
      commands::updates::system_update_services(
          platform::executable_dir(),
          [this](const std::filesystem::path& program, const std::vector<std::string>& files) {
            // The update service may call this off the main thread. It posts to the main thread,
            // which records relaunch_ and quits the loop; run() then returns and run_process reads
            // relaunch_.
            post_to_main([this, program, files] {
              relaunch_ = Relaunch{program, files};
              g_application_quit(G_APPLICATION(app_.get()));
            });
          },
          [this](const std::string& path) { return opened_files_.contains(path); }));
  // Automation commands exist only when automation was requested for this process.
  if (window::automation_requested()) {
    window::register_automation_commands(table_, {[this] { return window_.get(); }});
  }
}

commands::print::PrintServices Application::print_services() {
  return {[this](const nlohmann::json& payload) {
            // Progress may come from a worker, so it is posted to the main thread and dropped
            // there if the window is already gone.
            post_to_main([this, payload] {
              if (window_) window_->emit_event("print-progress", payload);
            });
          },
          [this]() -> commands::print::PrintTarget {
            // Without a window the print target is empty.
            if (!window_) return {};
            return {window_->gtk_window(), window_->web_view()};
          }};
}

stores::Allowlist Application::allowlist() {
  return {[this](const std::string& path) { return opened_files_.contains(path); },
          [this](const std::vector<std::string>& paths) { opened_files_.insert_all(paths); }};
}

Application::~Application() {
  // The single-instance name goes first, so a launch during the rest of the shutdown starts its
  // own instance.
  release_single_instance_name(G_APPLICATION(app_.get()));
  // Queued and running commands use the table, the stores and the allowlist: they finish first,
  // and none of them may wait on a dialog or question that will never be answered.
  commands::dialogs::cancel_open_dialogs();
  // The main window is spared only while it is alive; otherwise null is passed and every toplevel
  // is destroyed.
  destroy_other_windows(window_ && window_->alive() ? window_->gtk_window() : nullptr);
  // Stops the pool only after dialogs are cancelled and stray windows are gone, so no worker stays
  // blocked while stop() waits for it.
  pool_.stop();
  // The watchdog callback dereferences this, so a still-pending source is removed here.
  if (watchdog_source_ != 0) g_source_remove(watchdog_source_);
  // The window is dropped after the pool has stopped, so no finishing command can touch a
  // destroyed window.
  window_.reset();
}

int Application::run(int argc, char** argv) {
  return g_application_run(G_APPLICATION(app_.get()), argc, argv);
}

int Application::on_command_line(GApplication*, GApplicationCommandLine* command_line,
                                 gpointer self) {
  auto* application = static_cast<Application*>(self);
  const auto arguments = arguments_after_program(command_line);
  const auto cwd = working_folder(command_line);
  // started_ separates the first command-line signal, which builds everything, from later launches
  // that GApplication forwards to this instance. The return value is the invocation's exit status.
  if (!application->started_) {
    application->first_launch(arguments, cwd);
  } else {
    application->second_launch(arguments, cwd);
  }
  return 0;
}

void Application::on_activate(GApplication*, gpointer self) {
  auto* application = static_cast<Application*>(self);
  if (application->window_) application->window_->bring_to_front();
}

void Application::first_launch(const std::vector<std::string>& arguments,
                               const std::optional<std::filesystem::path>& cwd) {
  started_ = true;
  window::bench_mark("command-line");
  build_window();
  set_up(arguments, cwd);
  window::bench_mark("set-up");
}

void Application::build_window() {
  // The extension and both URI schemes are registered on the default context before the web view
  // is created, so the first page load already finds them.
  WebKitWebContext* context = webkit_web_context_get_default();
  window::bench_mark("web-context");
  commands::file_handles::load_web_extension(context,
                                             platform::executable_dir() / kWebExtensionFolder);
  window::register_ui_scheme(context);
  // IpcScheme answers only requests from the main window's own live web view.
  ipc_ = std::make_unique<channel::IpcScheme>(channel_, [this](WebKitWebView* view) {
    return window_ && window_->alive() && window_->web_view() == view;
  });
  ipc_->register_on(context);

  const bool automation = window::automation_requested();
  if (automation) {
    automation_ = std::make_unique<window::Automation>(
        [this]() -> WebKitWebView* { return window_ ? window_->web_view() : nullptr; });
    automation_->enable(context);
  }

  window_ = std::make_unique<window::MainWindow>(app_.get(), context, automation, gpu_);
  window::bench_mark("web-view");
  // A dialog or question left open would keep the application running after its window is gone,
  // and the worker waiting on it with it: closing the window answers them as cancelled.
  g_signal_connect(
      window_->gtk_window(), "destroy",
      G_CALLBACK(+[](GtkWidget*, gpointer) { commands::dialogs::cancel_open_dialogs(); }), nullptr);
  window_->set_drop_handler([this](const std::vector<std::string>& paths, double x, double y) {
    on_files_dropped(paths, x, y);
  });
  commands::file_handles::resend_after_restart(window_->web_view(), file_handles_);
  // When automation holds the UI, about:blank is loaded instead of the start page.
  window_->load(automation && window::automation_holds_ui() ? "about:blank" : window::kUiStartUri);
}

void Application::set_up(const std::vector<std::string>& arguments,
                         const std::optional<std::filesystem::path>& cwd) {
  // Selected files join opened_files_, which the allowlist consults, and are also held in
  // pending_files_ for the UI.
  auto selected = commands::open_file::select_pdf_arguments(arguments, cwd);
  opened_files_.insert_all(selected);
  pending_files_.replace(std::move(selected));
  const std::filesystem::path data_dir = stores::data_folder();
  // The stores get the data folder and a data protection made for that same folder.
  stores::open_stores(stores_, data_dir, allowlist(), platform::user_data_protection(data_dir));
  start_show_watchdog();
}

void Application::start_show_watchdog() {
  // After kShowWatchdogSeconds the window is shown if it is still hidden. watchdog_source_ is
  // zeroed before G_SOURCE_REMOVE, so the destructor does not remove a source that is already
  // gone.
  watchdog_source_ = g_timeout_add_seconds(
      kShowWatchdogSeconds,
      [](gpointer self) -> gboolean {
        auto* application = static_cast<Application*>(self);
        application->watchdog_source_ = 0;
        if (application->window_ && !application->window_->is_visible()) {
          application->window_->show("watchdog");
        }
        return G_SOURCE_REMOVE;
      },
      this);
}

void Application::second_launch(const std::vector<std::string>& arguments,
                                const std::optional<std::filesystem::path>& cwd) {
  auto selected = commands::open_file::select_pdf_arguments(arguments, cwd);
  // The window is raised even when no PDF was passed.
  if (window_) window_->bring_to_front();
  if (selected.empty()) return;
  opened_files_.insert_all(selected);
  // Files go to the pending list while the UI has not taken it yet. Otherwise the UI is already
  // running, and it gets them as an open-files event.
  if (pending_files_.append_if_not_taken(selected)) return;
  if (window_) window_->emit_event("open-files", selected);
}

void Application::on_files_dropped(const std::vector<std::string>& paths, double x, double y) {
  // Only valid UTF-8 paths with a .pdf name are kept and allowlisted; if none are left, no event
  // is sent.
  auto kept = commands::open_file::select_dropped_paths(paths);
  if (kept.empty()) return;
  opened_files_.insert_all(kept);
  if (window_) window_->emit_event("files-dropped", {{"paths", kept}, {"x", x}, {"y", y}});
}

int run_process(int argc, char** argv, bool gpu) {
  if (argc > 1 && std::strcmp(argv[1], "--print-worker") == 0) {
    // The print worker talks over stdin and stdout and never creates the GTK application.
    return printing::run_print_worker(STDIN_FILENO, STDOUT_FILENO);
  }
  try {
    std::optional<Application::Relaunch> relaunch;
    int status = 0;
    {
      // The Application lives in its own scope, so it is fully destroyed (pool stopped, bus name
      // released) before execv replaces the process.
      Application application(gpu);
      status = application.run(argc, argv);
      relaunch = application.relaunch();
    }
    if (relaunch) {
      // The new program takes this process's place with the files that were open, whenever they
      // were opened; the session bus connection closes on exec, so the new instance becomes the
      // single instance.
      const std::string program = relaunch->program.string();
      // The argument vector is the program, then the reopened files, then nullptr. execv returns
      // only on failure, which leads to the message and exit code 1.
      std::vector<char*> arguments{const_cast<char*>(program.c_str())};
      for (auto& file : relaunch->files) arguments.push_back(file.data());
      arguments.push_back(nullptr);
      ::execv(program.c_str(), arguments.data());
      std::fprintf(stderr, "korvia-viewer: could not start the updated program: %s\n",
                   std::strerror(errno));
      return 1;
    }
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error while building Korvia Viewer: %s\n", e.what());
    return 1;
  }
}

}  // namespace korvia

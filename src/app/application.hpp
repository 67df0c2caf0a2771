#pragma once
// The application: single instance, the features' shared state, the command table each feature
// fills, the channel, the main window with the UI layer, and the set-up that runs once before the
// event loop. It only assembles; the work is the features'.

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/glib_ptr.hpp"
#include "channel/channel.hpp"
#include "channel/command_table.hpp"
#include "channel/ipc_scheme.hpp"
#include "channel/worker_pool.hpp"
#include "commands/file_handles/file_handles.hpp"
#include "commands/open_file/opened_files.hpp"
#include "commands/print/commands.hpp"
#include "commands/print/print_jobs.hpp"
#include "commands/updates/pending_update.hpp"
#include "stores/setup.hpp"
#include "window/automation.hpp"
#include "window/main_window.hpp"

namespace korvia {

inline constexpr char kApplicationId[] = "app.korvia.Viewer";
inline constexpr int kShowWatchdogSeconds = 3;
// Beside the executable: the folder of our web process extension (bulk file reads).
inline constexpr char kWebExtensionFolder[] = "web-extension";

class Application {
 public:
  // `gpu`: whether the machine has a GPU render node (window::has_render_node).
  explicit Application(bool gpu);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs until the main window closes; answers the process exit code.
  int run(int argc, char** argv);
  // The program an installed update asked to be started in place of this one, and the files it
  // opens again.
  struct Relaunch {
    std::filesystem::path program;
    std::vector<std::string> files;
  };
  const std::optional<Relaunch>& relaunch() const { return relaunch_; }

 private:
  static int on_command_line(GApplication* app, GApplicationCommandLine* command_line,
                             gpointer self);
  static void on_activate(GApplication* app, gpointer self);

  void register_commands();
  void first_launch(const std::vector<std::string>& arguments,
                    const std::optional<std::filesystem::path>& cwd);
  void second_launch(const std::vector<std::string>& arguments,
                     const std::optional<std::filesystem::path>& cwd);
  void build_window();
  void set_up(const std::vector<std::string>& arguments,
              const std::optional<std::filesystem::path>& cwd);
  void start_show_watchdog();
  void on_files_dropped(const std::vector<std::string>& paths, double x, double y);
  stores::Allowlist allowlist();
  commands::print::PrintServices print_services();

  GObjectPtr<GtkApplication> app_;
  commands::open_file::OpenedFiles opened_files_;
  commands::open_file::PendingFiles pending_files_;
  commands::file_handles::FileHandles file_handles_;
  commands::print::PrintJobs print_jobs_;
  commands::updates::PendingUpdate pending_update_;
  std::optional<Relaunch> relaunch_;
  stores::Stores stores_;
  channel::CommandTable table_;
  channel::WorkerPool pool_{4};
  channel::Channel channel_{table_, pool_};
  std::unique_ptr<channel::IpcScheme> ipc_;
  std::unique_ptr<window::Automation> automation_;
  std::unique_ptr<window::MainWindow> window_;
  guint watchdog_source_ = 0;
  bool started_ = false;
  bool gpu_ = false;
};

// Process entry: "--print-worker" as the first argument runs the print worker; anything else runs
// the application, `gpu` telling whether the machine has a GPU render node.
int run_process(int argc, char** argv, bool gpu);

}  // namespace korvia

#pragma once
// The application shell: single instance, state, the command table, the main window with the UI
// layer, and the set-up that runs once before the event loop.

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "app/automation.hpp"
#include "app/command_table.hpp"
#include "app/glib_ptr.hpp"
#include "app/main_window.hpp"
#include "app/web_schemes.hpp"
#include "app/worker_pool.hpp"

namespace korvia {

inline constexpr char kApplicationId[] = "app.korvia.Viewer";
inline constexpr int kShowWatchdogSeconds = 3;

class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs until the main window closes; answers the process exit code.
  int run(int argc, char** argv);

 private:
  static int on_command_line(GApplication* app, GApplicationCommandLine* command_line,
                             gpointer self);
  static void on_activate(GApplication* app, gpointer self);

  void first_launch(const std::vector<std::string>& arguments,
                    const std::optional<std::filesystem::path>& cwd);
  void second_launch(const std::vector<std::string>& arguments,
                     const std::optional<std::filesystem::path>& cwd);
  void build_window();
  void set_up(const std::vector<std::string>& arguments,
              const std::optional<std::filesystem::path>& cwd);
  void start_show_watchdog();
  void on_files_dropped(const std::vector<std::string>& paths, double x, double y);

  GObjectPtr<GtkApplication> app_;
  AppState state_;
  CommandTable table_;
  WorkerPool pool_{4};
  std::unique_ptr<IpcScheme> ipc_;
  std::unique_ptr<Automation> automation_;
  std::unique_ptr<MainWindow> window_;
  guint watchdog_source_ = 0;
  bool started_ = false;
};

// Process entry: "--print-worker" as the first argument runs the print worker; anything else runs
// the application.
int run_process(int argc, char** argv);

}  // namespace korvia

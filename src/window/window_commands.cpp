/*
 * Registers the window commands in a command table. Every handler runs on the main thread, takes a
 * JSON body and finds the main window again on each call through one shared WindowServices. If
 * there is no window, or it is not alive, the call fails with a HostError that names the command.
 * Most handlers answer JSON null. window_is_maximized answers a boolean, and the two
 * pointer-driven commands fail when no button is held.
 */
#include "window/window_commands.hpp"

#include <memory>

#include "base/main_thread.hpp"
#include "window/main_window.hpp"

namespace korvia::window {

namespace {

using channel::Answer;
using channel::ArgType;
using channel::BodyKind;
using channel::Call;
using channel::Runs;
using Services = std::shared_ptr<const WindowServices>;

// The window is looked up at call time, not when the command is registered, because the getter
// returns null before the window is built and after it is gone.
MainWindow& window_of(const Services& services, const Call& call) {
  MainWindow* window = services->main_window ? services->main_window() : nullptr;
  if (window == nullptr || !window->alive()) {
    throw HostError("Command \u201c" + call.command + "\u201d needs the main window.");
  }
  return *window;
}

// Registers a Sync command that acts on the calling window and answers null.
void add_action(channel::CommandTable& table, const Services& services, const char* name,
                void (*action)(MainWindow&)) {
  // The empty braces declare no arguments, so these commands read nothing from the call.
  table.add(
      {name, Runs::OnMain, BodyKind::Json, {}, [services, action](const Call& call) -> Answer {
         action(window_of(services, call));
         return nlohmann::json(nullptr);
       }});
}

}  // namespace

void register_commands(channel::CommandTable& table, WindowServices window_services) {
  // One const copy sits behind a shared pointer, so every handler's capture refers to the same
  // services and keeps them alive as long as the table holds the handler.
  const auto services = std::make_shared<const WindowServices>(std::move(window_services));
  add_action(table, services, "window_show", [](MainWindow& w) { w.show(); });
  add_action(table, services, "window_minimize", [](MainWindow& w) { w.minimize(); });
  add_action(table, services, "window_toggle_maximize", [](MainWindow& w) { w.toggle_maximize(); });
  add_action(table, services, "maximize_vertically",
             [](MainWindow& w) { w.maximize_vertically(); });
  // Closing tears down the web view that is still answering this very request, so both wait for
  // the next turn of the main loop.
  add_action(table, services, "window_close",
             [](MainWindow& w) { post_to_main([window = &w] { window->request_close(); }); });
  add_action(table, services, "window_destroy",
             [](MainWindow& w) { post_to_main([window = &w] { window->destroy(); }); });

  // Declares "title" as a string argument, which the handler then reads with get<std::string>.
  table.add({"window_set_title",
             Runs::OnMain,
             BodyKind::Json,
             {{"title", ArgType::String}},
             [services](const Call& call) -> Answer {
               window_of(services, call).set_title(call.args["title"].get<std::string>());
               return nlohmann::json(nullptr);
             }});
  table.add({"window_set_close_guard",
             Runs::OnMain,
             BodyKind::Json,
             {{"enabled", ArgType::Boolean}},
             [services](const Call& call) -> Answer {
               window_of(services, call).set_close_guard(call.args["enabled"].get<bool>());
               return nlohmann::json(nullptr);
             }});
  table.add({"window_is_maximized",
             Runs::OnMain,
             BodyKind::Json,
             {},
             [services](const Call& call) -> Answer {
               // The answer is a JSON boolean rather than null, so the UI layer can read the
               // window's current state.
               return nlohmann::json(window_of(services, call).is_maximized());
             }});
  table.add({"window_start_move",
             Runs::OnMain,
             BodyKind::Json,
             {},
             [services](const Call& call) -> Answer {
               // A false result from start_move becomes a HostError, so the UI layer gets an error
               // answer instead of null.
               if (!window_of(services, call).start_move()) {
                 throw HostError("A move can only start while a pointer button is pressed.");
               }
               return nlohmann::json(nullptr);
             }});
  table.add({"window_start_resize_top",
             Runs::OnMain,
             BodyKind::Json,
             {},
             [services](const Call& call) -> Answer {
               if (!window_of(services, call).start_resize_top()) {
                 throw HostError("A resize can only start while a pointer button is pressed.");
               }
               return nlohmann::json(nullptr);
             }});
}

}  // namespace korvia::window

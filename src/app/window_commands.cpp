/*
 * Registers the window commands the page drives itself. Each one runs synchronously, acts on the
 * window that sent the call, and answers JSON null unless it reports a state. window_of is the
 * shared guard: it turns a missing or dead window into a HostError, and the close and destroy
 * actions defer their work to the next main-loop turn.
 */
#include "app/window_commands.hpp"

#include "app/main_thread.hpp"
#include "app/main_window.hpp"

namespace korvia {

namespace {

// Both a missing window and one that is no longer alive become a failure that names the command in
// curly quotes.
MainWindow& window_of(const CommandCall& call) {
  if (call.window == nullptr || !call.window->alive()) {
    throw HostError("Command \u201c" + call.command + "\u201d needs the main window.");
  }
  return *call.window;
}

// Registers a Sync command that acts on the calling window and answers null.
void add_action(CommandTable& table, const char* name, void (*action)(MainWindow&)) {
  // Declares no arguments; captureless lambdas convert to the function pointer `action`.
  table.add({name, Mode::Sync, BodyKind::Json, {}, [action](const CommandCall& call) -> Answer {
               action(window_of(call));
               return nlohmann::json(nullptr);
             }});
}

}  // namespace

void register_window_commands(CommandTable& table) {
  add_action(table, "window_show", [](MainWindow& w) { w.show(); });
  add_action(table, "window_minimize", [](MainWindow& w) { w.minimize(); });
  add_action(table, "window_toggle_maximize", [](MainWindow& w) { w.toggle_maximize(); });
  add_action(table, "maximize_vertically", [](MainWindow& w) { w.maximize_vertically(); });
  // Closing tears down the web view that is still answering this very request, so both wait for
  // the next turn of the main loop.
  add_action(table, "window_close",
             [](MainWindow& w) { post_to_main([window = &w] { window->request_close(); }); });
  add_action(table, "window_destroy",
             [](MainWindow& w) { post_to_main([window = &w] { window->destroy(); }); });

  // The argument list declares title a String, and its value is passed through unchanged.
  table.add({"window_set_title",
             Mode::Sync,
             BodyKind::Json,
             {{"title", ArgType::String}},
             [](const CommandCall& call) -> Answer {
               window_of(call).set_title(call.args["title"].get<std::string>());
               return nlohmann::json(nullptr);
             }});
  table.add({"window_set_close_guard",
             Mode::Sync,
             BodyKind::Json,
             {{"enabled", ArgType::Boolean}},
             [](const CommandCall& call) -> Answer {
               window_of(call).set_close_guard(call.args["enabled"].get<bool>());
               return nlohmann::json(nullptr);
             }});
  table.add({"window_is_maximized",
             Mode::Sync,
             BodyKind::Json,
             {},
             [](const CommandCall& call) -> Answer {
               // Answers the state as a bare JSON boolean.
               return nlohmann::json(window_of(call).is_maximized());
             }});
  table.add(
      {"window_start_move", Mode::Sync, BodyKind::Json, {}, [](const CommandCall& call) -> Answer {
         // A false result becomes a HostError whose text the UI receives as the rejection reason.
         if (!window_of(call).start_move()) {
           throw HostError("A move can only start while a pointer button is pressed.");
         }
         return nlohmann::json(nullptr);
       }});
  table.add({"window_start_resize_top",
             Mode::Sync,
             BodyKind::Json,
             {},
             [](const CommandCall& call) -> Answer {
               // Same rule as the move above: a false result turns into a failure instead of a
               // null answer.
               if (!window_of(call).start_resize_top()) {
                 throw HostError("A resize can only start while a pointer button is pressed.");
               }
               return nlohmann::json(nullptr);
             }});
}

}  // namespace korvia

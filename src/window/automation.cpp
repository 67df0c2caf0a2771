/*
 * Decides from environment variables whether WebKit automation runs. When it does, it hooks the
 * web context so that each automation session gets the application info and is given a web view
 * from provider_. It also adds test-only channel commands that echo data and report refused
 * navigations.
 */
#include "window/automation.hpp"

#include <cstdlib>

#include "window/main_window.hpp"

namespace korvia::window {

bool automation_requested() {
  const char* value = std::getenv("KORVIA_AUTOMATION");
  // "1" or "yes" turn automation on; an unset variable, "" or "0" leave it off.
  return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

bool automation_holds_ui() {
  const char* value = std::getenv("KORVIA_AUTOMATION_HOLD_UI");
  // Holding the UI needs automation turned on and this variable set to exactly "1".
  return automation_requested() && value != nullptr && std::string_view(value) == "1";
}

void Automation::enable(WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  // `this` is passed as user data, so the Automation object must outlive the context's signal
  // connection.
  g_signal_connect(context, "automation-started", G_CALLBACK(on_started), this);
}

void Automation::on_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "korvia-viewer");
  webkit_application_info_set_version(info, 0, 1, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), self);
}

WebKitWebView* Automation::on_create_web_view(WebKitAutomationSession*, gpointer self) {
  // The session is given whatever view provider_ returns.
  return static_cast<Automation*>(self)->provider_();
}

void register_automation_commands(channel::CommandTable& table, WindowServices services) {
  using channel::Answer;
  using channel::ArgType;
  using channel::BodyKind;
  using channel::Call;
  using channel::Runs;
  // Answers the request body reversed, so a test sees that raw bytes crossed both ways unchanged.
  table.add(
      {"automation_echo_bytes",
       Runs::OnWorker,
       BodyKind::Bytes,
       {},
       [](const Call& call) -> Answer { return Bytes(call.body.rbegin(), call.body.rend()); }});
  // Echoes its argument, so a test can check argument validation through the real channel.
  table.add({"automation_echo_json",
             Runs::OnMain,
             BodyKind::Json,
             {{"value", ArgType::Object}},
             [](const Call& call) -> Answer { return call.args["value"]; }});
  // The addresses the window refused to navigate to, oldest first.
  table.add({"automation_refused_navigations",
             Runs::OnMain,
             BodyKind::Json,
             {},
             [services = std::move(services)](const Call&) -> Answer {
               // An unset main_window service, or one that returns null, gives an empty array.
               const MainWindow* window = services.main_window ? services.main_window() : nullptr;
               if (window == nullptr) return nlohmann::json::array();
               return nlohmann::json(window->refused_navigations());
             }});
}

}  // namespace korvia::window

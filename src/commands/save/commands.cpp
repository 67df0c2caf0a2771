#include "commands/save/commands.hpp"

#include "app/app_state.hpp"
#include "commands/save/save_file.hpp"

namespace korvia::commands::save {

void register_save_commands(CommandTable& table) {
  table.add({"save_dialog",
             Mode::Async,
             BodyKind::Json,
             {{"defaultName", ArgType::String}, {"defaultDir", ArgType::NullableString}},
             [](const CommandCall& call) {
               const nlohmann::json& dir = call.args.at("defaultDir");
               const std::optional<std::string> default_dir =
                   dir.is_string() ? std::optional(dir.get<std::string>()) : std::nullopt;
               const std::optional<std::string> chosen =
                   save_dialog(call.state.opened_files,
                               call.args.at("defaultName").get<std::string>(), default_dir);
               return Answer(chosen ? nlohmann::json(*chosen) : nlohmann::json(nullptr));
             }});
  table.add({"save_file", Mode::Sync, BodyKind::Bytes, {}, [](const CommandCall& call) {
               save_file(call.state.opened_files, call.headers, call.body);
               return Answer(nlohmann::json(nullptr));
             }});
}

}  // namespace korvia::commands::save

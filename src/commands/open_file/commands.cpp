#include "commands/open_file/commands.hpp"

#include "app/app_state.hpp"
#include "commands/open_file/file_access.hpp"
#include "commands/open_file/open_dialog.hpp"

namespace korvia::commands::open_file {

void register_open_file_commands(CommandTable& table) {
  table.add({"take_pending_files", Mode::Sync, BodyKind::Json, {}, [](const CommandCall& call) {
               return Answer(nlohmann::json(call.state.pending_files.take()));
             }});
  table.add({"stat_file",
             Mode::Sync,
             BodyKind::Json,
             {{"path", ArgType::String}},
             [](const CommandCall& call) {
               const std::string path = call.args.at("path").get<std::string>();
               return Answer(to_json(stat_file(call.state.opened_files, path)));
             }});
  table.add({"read_file_range",
             Mode::Sync,
             BodyKind::Json,
             {{"path", ArgType::String}, {"offset", ArgType::UInt64}, {"length", ArgType::UInt64}},
             [](const CommandCall& call) {
               return Answer(read_file_range(call.state.opened_files,
                                             call.args.at("path").get<std::string>(),
                                             call.args.at("offset").get<std::uint64_t>(),
                                             call.args.at("length").get<std::uint64_t>()));
             }});
  table.add({"open_dialog", Mode::Async, BodyKind::Json, {}, [](const CommandCall& call) {
               return Answer(nlohmann::json(open_dialog(call.state.opened_files)));
             }});
}

}  // namespace korvia::commands::open_file

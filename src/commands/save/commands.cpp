/*
 * Registers the two save commands, both run on a worker. save_dialog answers the chosen path or
 * null. save_file writes the request's bytes and answers null, and it also gives the table a key
 * per target from save_target_key and a body limit of kMaxDocumentBytes.
 */
#include "commands/save/commands.hpp"

#include "commands/save/save_file.hpp"

namespace korvia::commands::save {

using channel::Answer;
using channel::ArgType;
using channel::BodyKind;
using channel::Call;
using channel::Runs;

void register_commands(channel::CommandTable& table, open_file::OpenedFiles& opened,
                       TakeBuffer take_buffer) {
  table.add({"save_dialog",
             Runs::OnWorker,
             BodyKind::Json,
             {{"defaultName", ArgType::String}, {"defaultDir", ArgType::NullableString}},
             [&opened](const Call& call) {
               // defaultDir may be null. Any value that is not a string becomes "no starting
               // folder".
               const nlohmann::json& dir = call.args.at("defaultDir");
               const std::optional<std::string> default_dir =
                   dir.is_string() ? std::optional(dir.get<std::string>()) : std::nullopt;
               const std::optional<std::string> chosen =
                   save_dialog(opened, call.args.at("defaultName").get<std::string>(), default_dir);
               return Answer(chosen ? nlohmann::json(*chosen) : nlohmann::json(nullptr));
             }});
  table.add({"save_file",
             Runs::OnWorker,
             BodyKind::Bytes,
             {},
             [&opened, take_buffer = std::move(take_buffer)](const Call& call) {
               // take_buffer is moved into this handler, which then owns it. `opened` is captured
               // by reference, so it must outlive the table.
               save_file(opened, call.headers, call.body, take_buffer);
               return Answer(nlohmann::json(nullptr));
             },
             [&opened](const Call& call) { return save_target_key(opened, call.headers); },
             channel::kMaxDocumentBytes});
}

}  // namespace korvia::commands::save

/*
 * Registers the commands through which the page gets pending files and describes, reads or picks
 * files the user opened. Each handler pulls its typed arguments by name and wraps the result in an
 * Answer. Access checks happen in the file_access functions against OpenedFiles.
 * take_pending_files runs on the main thread; the others run on workers because they touch the
 * disk or wait on a dialog.
 */
#include "commands/open_file/commands.hpp"

#include "commands/open_file/file_access.hpp"
#include "commands/open_file/open_dialog.hpp"

namespace korvia::commands::open_file {

using channel::Answer;
using channel::ArgType;
using channel::BodyKind;
using channel::Call;
using channel::Runs;

void register_commands(channel::CommandTable& table, OpenedFiles& opened, PendingFiles& pending) {
  table.add({"take_pending_files", Runs::OnMain, BodyKind::Json, {}, [&pending](const Call&) {
               return Answer(nlohmann::json(pending.take()));
             }});
  table.add({"stat_file",
             Runs::OnWorker,
             BodyKind::Json,
             {{"path", ArgType::String}},
             [&opened](const Call& call) {
               const std::string path = call.args.at("path").get<std::string>();
               return Answer(to_json(stat_file(opened, path)));
             }});
  table.add({"read_file_range",
             Runs::OnWorker,
             BodyKind::Json,
             {{"path", ArgType::String}, {"offset", ArgType::UInt64}, {"length", ArgType::UInt64}},
             [&opened](const Call& call) {
               // The Bytes go back as they are, empty when the offset is at or past the end.
               return Answer(read_file_range(opened, call.args.at("path").get<std::string>(),
                                             call.args.at("offset").get<std::uint64_t>(),
                                             call.args.at("length").get<std::uint64_t>()));
             }});
  // Blocks until the user closes the chooser, which runs on the main thread.
  table.add({"open_dialog", Runs::OnWorker, BodyKind::Json, {}, [&opened](const Call&) {
               return Answer(nlohmann::json(open_dialog(opened)));
             }});
}

}  // namespace korvia::commands::open_file

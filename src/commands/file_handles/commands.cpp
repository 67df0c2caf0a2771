#include "commands/file_handles/commands.hpp"

#include <limits>

#include "base/errors.hpp"

namespace korvia::commands::file_handles {

using channel::Answer;
using channel::ArgType;
using channel::BodyKind;
using channel::Call;
using channel::Runs;

void register_commands(channel::CommandTable& table, const open_file::OpenedFiles& opened,
                       FileHandles& handles) {
  // Answers {"handle": n}, or {"handle": null} when the page cannot take descriptors (no
  // extension): the UI then reads with read_file_range.
  table.add({"open_file_handle",
             Runs::OnWorker,
             BodyKind::Json,
             {{"path", ArgType::String}},
             [&opened, &handles](const Call& call) {
               const auto handle = handles.open(opened, call.args.at("path").get<std::string>());
               return Answer(nlohmann::json{
                   {"handle", handle ? nlohmann::json(*handle) : nlohmann::json(nullptr)}});
             }});
  // A buffer the page writes a document into before save_file names it: {"handle": n}, or
  // {"handle": null} when the page cannot take descriptors (the body then goes with save_file).
  table.add({"open_save_buffer",
             Runs::OnWorker,
             BodyKind::Json,
             {{"length", ArgType::UInt64}},
             [&handles](const Call& call) {
               const auto handle = handles.open_buffer(call.args.at("length").get<std::uint64_t>());
               return Answer(nlohmann::json{
                   {"handle", handle ? nlohmann::json(*handle) : nlohmann::json(nullptr)}});
             }});
  table.add({"close_file_handle",
             Runs::OnMain,
             BodyKind::Json,
             {{"handle", ArgType::UInt64}},
             [&handles](const Call& call) {
               const auto handle = call.args.at("handle").get<std::uint64_t>();
               if (handle > std::numeric_limits<std::uint32_t>::max()) {
                 throw HostError("Unknown file handle.");
               }
               handles.close(static_cast<std::uint32_t>(handle));
               return Answer(nlohmann::json(nullptr));
             }});
}

}  // namespace korvia::commands::file_handles

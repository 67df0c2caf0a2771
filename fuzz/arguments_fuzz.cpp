// The channel's argument path with hostile JSON bodies: the depth check, the parser, the argument
// rules of every type and a handler that copies and writes out what it was given.

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "channel/channel.hpp"
#include "channel/command_table.hpp"

namespace {

using korvia::Bytes;
using korvia::channel::Answer;
using korvia::channel::ArgType;
using korvia::channel::BodyKind;
using korvia::channel::Call;
using korvia::channel::CommandTable;
using korvia::channel::Runs;

// One command per argument type, and one with several, like the real table's.
const CommandTable& table() {
  static const CommandTable commands = [] {
    CommandTable made;
    const auto copy_and_dump = [](const Call& call) -> Answer {
      const nlohmann::json copy = call.args;
      return nlohmann::json(copy.dump());
    };
    const std::pair<const char*, std::vector<korvia::channel::ArgRule>> entries[] = {
        {"string", {{"path", ArgType::String}}},
        {"nullable", {{"defaultDir", ArgType::NullableString}}},
        {"uint", {{"offset", ArgType::UInt64}}},
        {"number", {{"value", ArgType::Number}}},
        {"object", {{"position", ArgType::Object}}},
        {"strings", {{"ids", ArgType::StringArray}}},
        {"boolean", {{"flag", ArgType::Boolean}}},
        {"several",
         {{"key", ArgType::String}, {"position", ArgType::Object}, {"ids", ArgType::StringArray}}},
    };
    for (const auto& [name, args] : entries) {
      made.add({name, Runs::OnMain, BodyKind::Json, args, copy_and_dump});
    }
    return made;
  }();
  return commands;
}

const char* const kCommands[] = {"string", "object",  "nullable", "uint",
                                 "number", "strings", "boolean",  "several"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static korvia::channel::WorkerPool workers(1);
  static korvia::channel::Channel channel(table(), workers);
  korvia::channel::Request request{"POST",
                                   std::string("/") + kCommands[data[0] % 8],
                                   {{"origin", korvia::channel::kUiOrigin}},
                                   Bytes(data + 1, data + size)};
  int status = 0;
  channel.handle(std::move(request),
                 [&status](korvia::channel::Response response) { status = response.status; });
  // Commands on the main thread answer at once, with an answer or a refusal, never a crash.
  if (status != 200 && status != 400 && status != 413) throw std::logic_error("unexpected status");
  return 0;
}

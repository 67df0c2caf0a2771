#pragma once
// The one table of commands between the UI layer and the host. Each command declares its
// arguments; the channel checks them before the handler runs, so handlers read validated values.
//
// A feature adds its commands with the services it needs captured by its handlers:
//
//   void register_commands(channel::CommandTable& table, Services& services) {
//     table.add({"stat_file", channel::Runs::OnWorker, channel::BodyKind::Json,
//                {{"path", channel::ArgType::String}},
//                [&services](const channel::Call& call) -> channel::Answer { ... }});
//   }
//
// Commands that touch the disk, the keyring or a child process run on the worker pool; an order
// key makes calls about one target (a file, a store) run one after the other in arrival order.

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "base/bytes.hpp"
#include "base/errors.hpp"

namespace korvia::channel {

using Headers = std::map<std::string, std::string>;  // names in lower case

enum class ArgType {
  String,          // JSON string
  NullableString,  // JSON string or null; may be absent (then null)
  UInt64,          // non-negative integer
  Number,          // any JSON number
  Object,          // JSON object
  StringArray,     // array of strings
  Boolean,         // true or false
};

struct ArgRule {
  std::string name;
  ArgType type;
};

// Where a handler runs: on the GTK main thread (quick work on memory or the window), or on the
// worker pool (disk, keyring, child processes, dialogs that wait for the user).
enum class Runs { OnMain, OnWorker };
enum class BodyKind { Json, Bytes };

using Answer = std::variant<nlohmann::json, Bytes>;

struct Call {
  const std::string& command;
  const nlohmann::json& args;  // validated object; empty object for byte-body commands
  const Bytes& body;           // raw request body (byte-body commands only)
  const Headers& headers;
};

using Handler = std::function<Answer(const Call&)>;
// The target a worker command acts on; calls with the same key never overlap and run in arrival
// order. An empty key orders nothing.
using OrderKey = std::function<std::string(const Call&)>;

// The largest JSON argument body: far above the largest argument (a signature's art, at most
// 1 MiB written compactly).
inline constexpr std::uint64_t kMaxJsonBodyBytes = 4 * 1048576;
// The largest raw body unless a command says otherwise: a document (4 GiB, the most a PDF's
// cross-reference offsets address in practice and the print job's document limit).
inline constexpr std::uint64_t kMaxDocumentBytes = 4294967296;

struct CommandEntry {
  // `max_body_bytes` 0: kMaxJsonBodyBytes for JSON bodies, kMaxDocumentBytes for raw ones.
  CommandEntry(std::string name, Runs runs, BodyKind body, std::vector<ArgRule> args,
               Handler handler, OrderKey order_key = {}, std::uint64_t max_body_bytes = 0)
      : name(std::move(name)),
        runs(runs),
        body(body),
        args(std::move(args)),
        handler(std::move(handler)),
        order_key(std::move(order_key)),
        max_body_bytes(max_body_bytes != 0      ? max_body_bytes
                       : body == BodyKind::Json ? kMaxJsonBodyBytes
                                                : kMaxDocumentBytes) {}

  std::string name;
  Runs runs = Runs::OnMain;
  BodyKind body = BodyKind::Json;
  std::vector<ArgRule> args;
  Handler handler;
  OrderKey order_key;
  // Longer bodies are refused with 413: from a declared length before any byte is read, else as
  // soon as reading passes it.
  std::uint64_t max_body_bytes;
  // Requests or answers carry secrets: the channel keeps the body, the arguments and the answer
  // text in storage it zeroes once the answer is sent.
  bool sensitive = false;
};

// `entry` marked as carrying secrets: `table.add(sensitive({"name", ...}))`.
inline CommandEntry sensitive(CommandEntry entry) {
  entry.sensitive = true;
  return entry;
}

class CommandTable {
 public:
  // Throws std::logic_error for an entry without name or handler, or a name added twice.
  void add(CommandEntry entry);
  const CommandEntry* find(const std::string& name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, CommandEntry> commands_;
};

// Checks `args` against `entry` and answers what the handler sees: absent nullable keys filled in
// as null; byte-body commands get an empty object whatever was passed. A missing, unknown or
// ill-typed key is refused with a HostError that names the argument and the command.
nlohmann::json prepare_arguments(const CommandEntry& entry, const nlohmann::json& args);

// Runs a handler on prepared arguments. A HostError passes through; a JSON error becomes a
// HostError with its text; any other exception an InternalError carrying its text.
Answer run_handler(const CommandEntry& entry, const Call& call);

}  // namespace korvia::channel

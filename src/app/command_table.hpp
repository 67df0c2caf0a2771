#pragma once
// The one dispatch table between the UI layer and the host. Each command declares its arguments;
// the channel checks them before the handler runs, so handlers read already-validated values.

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace korvia {

struct AppState;
class MainWindow;

using Bytes = std::vector<std::uint8_t>;
using Headers = std::map<std::string, std::string>;  // names in lower case

// A command failure. Its text reaches the UI layer unchanged as the call's rejection reason.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure of the host itself rather than of the request (a handler threw something unexpected).
// The channel answers it with a server-error status; the UI layer still sees only the text.
class InternalError : public HostError {
 public:
  using HostError::HostError;
};

enum class ArgType {
  String,          // JSON string
  NullableString,  // JSON string or null
  UInt64,          // non-negative integer
  Number,          // any JSON number
  Object,          // JSON object
  StringArray,     // array of strings
  Boolean,         // true or false
};

struct ArgSpec {
  std::string name;
  ArgType type;
};

enum class Mode { Sync, Async };  // Sync: GTK main thread; Async: worker pool
enum class BodyKind { Json, Bytes };

using Answer = std::variant<nlohmann::json, Bytes>;

struct CommandCall {
  const std::string& command;
  const nlohmann::json& args;  // validated object; empty object for byte-body commands
  const Bytes& body;           // raw request body (byte-body commands only)
  const Headers& headers;
  AppState& state;
  MainWindow* window;  // the calling window; null in tests without a window
};

using Handler = std::function<Answer(const CommandCall&)>;

struct CommandSpec {
  std::string name;
  Mode mode = Mode::Sync;
  BodyKind body = BodyKind::Json;
  std::vector<ArgSpec> args;
  Handler handler;
};

class CommandTable {
 public:
  void add(CommandSpec spec);
  const CommandSpec* find(const std::string& name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, CommandSpec> commands_;
};

// Validates `args` against `spec`: a missing, unknown or ill-typed key is refused with a message
// that names the argument and the command. Throws HostError.
void validate_arguments(const CommandSpec& spec, const nlohmann::json& args);

// Finds a command by name; an unknown name is refused with a HostError.
const CommandSpec& resolve_command(const CommandTable& table, const std::string& name);

// The arguments a handler sees: validated, with absent nullable keys filled in as null. Byte-body
// commands get an empty object whatever was passed.
nlohmann::json prepare_arguments(const CommandSpec& spec, const nlohmann::json& args);

// Runs a handler on already-prepared arguments. A HostError passes through; any other exception
// becomes an InternalError carrying its text.
Answer run_handler(const CommandSpec& spec, const CommandCall& call);

// Runs one call: unknown command refused, arguments validated, handler run. Every failure comes
// back as a HostError with one display string.
Answer dispatch(const CommandTable& table, const std::string& name, const nlohmann::json& args,
                const Bytes& body, const Headers& headers, AppState& state, MainWindow* window);

}  // namespace korvia

/*
 * Keeps commands in a map keyed by name, refusing an empty name, a missing handler or a name added
 * twice. Before a handler runs, prepare_arguments checks the JSON arguments against the entry's
 * rules and fills in absent nullable strings as null; byte-body commands skip all checks and get
 * an empty object. run_handler then calls the handler and sorts what it throws into HostError or
 * InternalError.
 */
#include "channel/command_table.hpp"

#include <utility>

namespace korvia::channel {

namespace {

// Curly quotes for messages: quoted("save") gives “save”.
std::string quoted(const std::string& text) { return "\u201c" + text + "\u201d"; }

const char* type_phrase(ArgType type) {
  switch (type) {
    case ArgType::String:
      return "a string";
    case ArgType::NullableString:
      return "a string or null";
    case ArgType::UInt64:
      return "a non-negative integer";
    case ArgType::Number:
      return "a number";
    case ArgType::Object:
      return "an object";
    case ArgType::StringArray:
      return "an array of strings";
    case ArgType::Boolean:
      return "true or false";
  }
  // Reached only for a value outside the listed enumerators.
  return "a value";
}

bool has_type(const nlohmann::json& value, ArgType type) {
  switch (type) {
    case ArgType::String:
      return value.is_string();
    case ArgType::NullableString:
      return value.is_string() || value.is_null();
    case ArgType::UInt64:
      // Accepts an unsigned number or a signed integer of at least zero: 5 passes, -1 fails, and
      // 3.0 fails because it is not an integer.
      return value.is_number_unsigned() ||
             (value.is_number_integer() && value.get<std::int64_t>() >= 0);
    case ArgType::Number:
      return value.is_number();
    case ArgType::Object:
      return value.is_object();
    case ArgType::StringArray:
      // An empty array passes.
      if (!value.is_array()) return false;
      for (const auto& item : value) {
        if (!item.is_string()) return false;
      }
      return true;
    case ArgType::Boolean:
      return value.is_boolean();
  }
  return false;
}

// Linear scan; the pointer points into entry.args, so it lives as long as the entry.
const ArgRule* find_arg(const CommandEntry& entry, const std::string& key) {
  for (const auto& arg : entry.args) {
    if (arg.name == key) return &arg;
  }
  return nullptr;
}

}  // namespace

void CommandTable::add(CommandEntry entry) {
  if (entry.name.empty() || !entry.handler) {
    throw std::logic_error("a command needs a name and a handler");
  }
  // Copied first because the entry is moved into emplace and the error message below still needs
  // the name.
  auto name = entry.name;
  // emplace never replaces an existing key; a false second means a duplicate.
  if (!commands_.emplace(name, std::move(entry)).second) {
    throw std::logic_error("command registered twice: " + name);
  }
}

const CommandEntry* CommandTable::find(const std::string& name) const {
  auto it = commands_.find(name);
  // std::map nodes do not move, so this pointer stays valid across later add calls.
  return it == commands_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> result;
  result.reserve(commands_.size());
  // Map order, so the names come out sorted.
  for (const auto& [name, entry] : commands_) result.push_back(name);
  return result;
}

static void validate_arguments(const CommandEntry& entry, const nlohmann::json& args) {
  const auto command = quoted(entry.name);
  if (!args.is_object()) {
    throw HostError("Command " + command + " expects its arguments as a JSON object.");
  }
  // Unknown keys are checked before missing ones, so an extra key is the error reported even when
  // a required key is also absent.
  for (const auto& [key, value] : args.items()) {
    if (find_arg(entry, key) == nullptr) {
      throw HostError("Command " + command + " has no argument " + quoted(key) + ".");
    }
  }
  for (const auto& arg : entry.args) {
    auto it = args.find(arg.name);
    if (it == args.end()) {
      // An absent nullable string is allowed; a present null passes has_type.
      if (arg.type == ArgType::NullableString) continue;
      throw HostError("Command " + command + " is missing the argument " + quoted(arg.name) + ".");
    }
    if (!has_type(*it, arg.type)) {
      throw HostError("Command " + command + ": the argument " + quoted(arg.name) + " must be " +
                      type_phrase(arg.type) + ".");
    }
  }
}

nlohmann::json prepare_arguments(const CommandEntry& entry, const nlohmann::json& args) {
  // Whatever was passed is ignored for byte-body commands.
  if (entry.body == BodyKind::Bytes) return nlohmann::json::object();
  validate_arguments(entry, args);
  nlohmann::json prepared = args;
  for (const auto& arg : entry.args) {
    // Example: args {} with the rule {"folder", NullableString} becomes {"folder": null}.
    if (arg.type == ArgType::NullableString && !prepared.contains(arg.name)) {
      prepared[arg.name] = nullptr;
    }
  }
  return prepared;
}

Answer run_handler(const CommandEntry& entry, const Call& call) {
  try {
    return entry.handler(call);
  } catch (const HostError&) {
    throw;
  } catch (const nlohmann::json::exception& e) {
    // A handler reading JSON it built or received: the parser's message is the display text.
    throw HostError(e.what());
  } catch (const std::exception& e) {
    throw InternalError(e.what());
  } catch (...) {
    // A throw that is not a std::exception has no text, so the message names the command instead.
    throw InternalError("Command " + quoted(entry.name) + " failed unexpectedly.");
  }
}

}  // namespace korvia::channel

#include "stores/commands.hpp"

#include "app/app_state.hpp"
#include "stores/position_store.hpp"
#include "stores/recent_store.hpp"
#include "stores/signature_store.hpp"

namespace korvia::stores {
namespace {

std::string string_arg(const CommandCall& call, const char* name) {
  return call.args.at(name).get<std::string>();
}

nlohmann::json answer_json(const nlohmann::ordered_json& value) { return nlohmann::json(value); }

void add_recent_commands(CommandTable& table) {
  table.add({"recent_list", Mode::Sync, BodyKind::Json, {}, [](const CommandCall& call) {
               return Answer(answer_json(to_json(call.state.recent->list())));
             }});
  table.add({"recent_add",
             Mode::Sync,
             BodyKind::Json,
             {{"path", ArgType::String}, {"name", ArgType::String}},
             [](const CommandCall& call) {
               const std::string path = string_arg(call, "path");
               if (!call.state.opened_files.contains(path)) {
                 throw HostError("\u201c" + path + "\u201d was not opened by the user.");
               }
               return Answer(
                   answer_json(to_json(call.state.recent->add(path, string_arg(call, "name")))));
             }});
  table.add({"recent_remove",
             Mode::Sync,
             BodyKind::Json,
             {{"path", ArgType::String}},
             [](const CommandCall& call) {
               return Answer(
                   answer_json(to_json(call.state.recent->remove(string_arg(call, "path")))));
             }});
  table.add({"recent_clear", Mode::Sync, BodyKind::Json, {}, [](const CommandCall& call) {
               call.state.recent->clear();
               return Answer(nlohmann::json(nullptr));
             }});
}

void add_position_commands(CommandTable& table) {
  table.add({"position_get",
             Mode::Sync,
             BodyKind::Json,
             {{"key", ArgType::String}},
             [](const CommandCall& call) {
               const std::optional<Position> position =
                   call.state.positions->get(string_arg(call, "key"));
               return Answer(position ? answer_json(to_json(*position)) : nlohmann::json(nullptr));
             }});
  table.add({"position_set",
             Mode::Sync,
             BodyKind::Json,
             {{"key", ArgType::String}, {"position", ArgType::Object}},
             [](const CommandCall& call) {
               std::string problem;
               std::optional<Position> position =
                   parse_position(call.args.at("position"), &problem);
               if (!position) {
                 throw HostError(
                     "Command position_set: the argument \u201cposition\u201d is "
                     "invalid: " +
                     problem + ".");
               }
               call.state.positions->set(string_arg(call, "key"), std::move(*position));
               return Answer(nlohmann::json(nullptr));
             }});
}

void add_signature_commands(CommandTable& table) {
  table.add({"signatures_list", Mode::Sync, BodyKind::Json, {}, [](const CommandCall& call) {
               return Answer(to_json(call.state.signatures->list()));
             }});
  table.add({"signatures_add",
             Mode::Sync,
             BodyKind::Json,
             {{"name", ArgType::String}, {"art", ArgType::Object}},
             [](const CommandCall& call) {
               return Answer(to_json(
                   call.state.signatures->add(string_arg(call, "name"), call.args.at("art"))));
             }});
  table.add({"signatures_rename",
             Mode::Sync,
             BodyKind::Json,
             {{"id", ArgType::String}, {"name", ArgType::String}},
             [](const CommandCall& call) {
               return Answer(to_json(call.state.signatures->rename(string_arg(call, "id"),
                                                                   string_arg(call, "name"))));
             }});
  table.add({"signatures_reorder",
             Mode::Sync,
             BodyKind::Json,
             {{"ids", ArgType::StringArray}},
             [](const CommandCall& call) {
               return Answer(to_json(call.state.signatures->reorder(
                   call.args.at("ids").get<std::vector<std::string>>())));
             }});
  table.add({"signatures_delete",
             Mode::Sync,
             BodyKind::Json,
             {{"id", ArgType::String}},
             [](const CommandCall& call) {
               return Answer(to_json(call.state.signatures->remove(string_arg(call, "id"))));
             }});
  table.add({"signatures_delete_all", Mode::Sync, BodyKind::Json, {}, [](const CommandCall& call) {
               call.state.signatures->remove_all();
               return Answer(nlohmann::json(nullptr));
             }});
}

}  // namespace

void register_store_commands(CommandTable& table) {
  add_recent_commands(table);
  add_position_commands(table);
  add_signature_commands(table);
}

}  // namespace korvia::stores

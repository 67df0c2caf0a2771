/*
 * Adds the store commands to the channel's command table. Each store's handlers read or change
 * that store and convert the result to JSON for the answer. Every command of one store supplies
 * the same key string. The signature commands that carry art are marked sensitive, and their
 * answers wipe the store's plaintext copy once the JSON has been built. The handlers keep
 * references to `stores`, so the Stores object must outlive the table.
 */
#include <memory>

#include "stores/position_store.hpp"
#include "stores/recent_store.hpp"
#include "stores/setup.hpp"
#include "stores/signature_store.hpp"

namespace korvia::stores {
namespace {

using channel::Answer;
using channel::ArgType;
using channel::BodyKind;
using channel::Call;
using channel::CommandTable;
using channel::Runs;
using channel::sensitive;

// Reads a named argument as a string; a missing name makes nlohmann's `at` throw.
std::string string_arg(const Call& call, const char* name) {
  return call.args.at(name).get<std::string>();
}

// Converting to the unordered json type stores object keys in nlohmann's map order, which is
// sorted. The insertion order of the ordered value is not kept in the answer.
nlohmann::json answer_json(const nlohmann::ordered_json& value) { return nlohmann::json(value); }

void add_recent_commands(CommandTable& table, const Stores& stores, const Allowlist& allowlist) {
  const auto key = [](const Call&) { return std::string("store:recent"); };
  table.add({"recent_list",
             Runs::OnWorker,
             BodyKind::Json,
             {},
             [&stores](const Call&) { return Answer(answer_json(to_json(stores.recent->list()))); },
             key});
  table.add({"recent_add",
             Runs::OnWorker,
             BodyKind::Json,
             {{"path", ArgType::String}, {"name", ArgType::String}},
             [&stores, allowlist](const Call& call) {
               const std::string path = string_arg(call, "path");
               // Only a path on the allowlist may be added to the recent list. Any other path is
               // refused with a HostError before the store is touched.
               if (!allowlist.contains(path)) {
                 throw HostError("\u201c" + path + "\u201d was not opened by the user.");
               }
               return Answer(
                   answer_json(to_json(stores.recent->add(path, string_arg(call, "name")))));
             },
             key});
  table.add({"recent_remove",
             Runs::OnWorker,
             BodyKind::Json,
             {{"path", ArgType::String}},
             [&stores](const Call& call) {
               return Answer(answer_json(to_json(stores.recent->remove(string_arg(call, "path")))));
             },
             key});
  table.add({"recent_clear",
             Runs::OnWorker,
             BodyKind::Json,
             {},
             [&stores](const Call&) {
               stores.recent->clear();
               return Answer(nlohmann::json(nullptr));
             },
             key});
}

void add_position_commands(CommandTable& table, const Stores& stores) {
  const auto key = [](const Call&) { return std::string("store:positions"); };
  table.add({"position_get",
             Runs::OnWorker,
             BodyKind::Json,
             {{"key", ArgType::String}},
             [&stores](const Call& call) {
               const std::optional<Position> position =
                   stores.positions->get(string_arg(call, "key"));
               // An unknown key answers JSON null rather than an error.
               return Answer(position ? answer_json(to_json(*position)) : nlohmann::json(nullptr));
             },
             key});
  table.add({"position_set",
             Runs::OnWorker,
             BodyKind::Json,
             {{"key", ArgType::String}, {"position", ArgType::Object}},
             [&stores](const Call& call) {
               // parse_position fills `problem` with its reason, which is then quoted inside the
               // error message.
               std::string problem;
               std::optional<Position> position =
                   parse_position(call.args.at("position"), &problem);
               if (!position) {
                 throw HostError(
                     "Command position_set: the argument \u201cposition\u201d is "
                     "invalid: " +
                     problem + ".");
               }
               stores.positions->set(string_arg(call, "key"), std::move(*position));
               return Answer(nlohmann::json(nullptr));
             },
             key});
}

// The list as the UI gets it; the store's own copy of the plaintext is wiped once it is built.
Answer signatures_answer(std::vector<SavedSignature> signatures) {
  // The JSON is built from the vector before the wipe, so the answer keeps the art while the
  // store's own copy is cleared.
  Answer answer(to_json(signatures));
  wipe_signatures(signatures);
  return answer;
}

// Every command that takes or answers signature art is marked sensitive, so the channel zeroes its
// request and answer buffers.
void add_signature_commands(CommandTable& table, const Stores& stores) {
  const auto key = [](const Call&) { return std::string("store:signatures"); };
  table.add(
      sensitive({"signatures_list",
                 Runs::OnWorker,
                 BodyKind::Json,
                 {},
                 [&stores](const Call&) { return signatures_answer(stores.signatures->list()); },
                 key}));
  table.add(sensitive({"signatures_add",
                       Runs::OnWorker,
                       BodyKind::Json,
                       {{"name", ArgType::String}, {"art", ArgType::Object}},
                       [&stores](const Call& call) {
                         return signatures_answer(
                             stores.signatures->add(string_arg(call, "name"), call.args.at("art")));
                       },
                       key}));
  table.add(sensitive({"signatures_rename",
                       Runs::OnWorker,
                       BodyKind::Json,
                       {{"id", ArgType::String}, {"name", ArgType::String}},
                       [&stores](const Call& call) {
                         return signatures_answer(stores.signatures->rename(
                             string_arg(call, "id"), string_arg(call, "name")));
                       },
                       key}));
  table.add(sensitive({"signatures_reorder",
                       Runs::OnWorker,
                       BodyKind::Json,
                       {{"ids", ArgType::StringArray}},
                       [&stores](const Call& call) {
                         return signatures_answer(stores.signatures->reorder(
                             call.args.at("ids").get<std::vector<std::string>>()));
                       },
                       key}));
  table.add(sensitive({"signatures_delete",
                       Runs::OnWorker,
                       BodyKind::Json,
                       {{"id", ArgType::String}},
                       [&stores](const Call& call) {
                         return signatures_answer(
                             stores.signatures->remove(string_arg(call, "id")));
                       },
                       key}));
  // This command takes no art and answers null, so it is not wrapped in `sensitive`.
  table.add({"signatures_delete_all",
             Runs::OnWorker,
             BodyKind::Json,
             {},
             [&stores](const Call&) {
               stores.signatures->remove_all();
               return Answer(nlohmann::json(nullptr));
             },
             key});
}

}  // namespace

// The allowlist is taken by value and moved on, ending up as the recent_add handler's own copy.
void register_commands(CommandTable& table, const Stores& stores, Allowlist allowlist) {
  add_recent_commands(table, stores, std::move(allowlist));
  add_position_commands(table, stores);
  add_signature_commands(table, stores);
}

}  // namespace korvia::stores

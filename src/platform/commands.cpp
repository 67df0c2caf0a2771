/*
 * Registers four commands in the command table, each a lambda that shares one immutable
 * PlatformServices through a shared_ptr, so every handler reads the same services and keeps them
 * alive after registration. Each handler answers with JSON. The two that open something answer
 * null on success, and they turn any std::exception from the opener into a HostError whose message
 * starts with a fixed prefix.
 */
#include "platform/commands.hpp"

#include <memory>
#include <system_error>

#include "platform/feedback.hpp"

namespace korvia::platform {

using channel::Answer;
using channel::BodyKind;
using channel::Call;
using channel::Runs;

void register_commands(channel::CommandTable& table, PlatformServices services) {
  auto shared = std::make_shared<const PlatformServices>(std::move(services));

  table.add({"platform_info", Runs::OnMain, BodyKind::Json, {}, [shared](const Call&) -> Answer {
               // An empty backdrop function counts as false and is never called.
               const bool backdrop = shared->backdrop && shared->backdrop();
               return nlohmann::json{{"os", "linux"}, {"backdrop", backdrop}};
             }});

  table.add(
      {"app_info", Runs::OnWorker, BodyKind::Json, {}, [shared](const Call&) -> Answer {
         return nlohmann::json{{"version", shared->version}, {"os", shared->system_description()}};
       }});

  table.add({"send_feedback", Runs::OnWorker, BodyKind::Json, {}, [shared](const Call&) -> Answer {
               const auto url = feedback_mailto(shared->feedback_address, shared->version,
                                                shared->system_description());
               try {
                 shared->open_uri(url);
               } catch (const std::exception& e) {
                 throw HostError(std::string("Could not open your email app: ") + e.what());
               }
               return nlohmann::json(nullptr);
             }});

  table.add({"open_third_party_notices",
             Runs::OnWorker,
             BodyKind::Json,
             {},
             [shared](const Call&) -> Answer {
               const auto dir = shared->executable_dir();
               const auto path = dir / kNoticesFileName;
               std::error_code error;
               // exists() is given an error_code so it never throws. An empty folder, which is
               // what executable_dir gives when it cannot find one, and any filesystem error are
               // both reported as a missing file.
               if (dir.empty() || !std::filesystem::exists(path, error) || error) {
                 throw HostError("THIRD_PARTY_NOTICES.txt is missing from the installation.");
               }
               try {
                 shared->open_file(path);
               } catch (const std::exception& e) {
                 throw HostError(std::string("Could not open THIRD_PARTY_NOTICES.txt: ") +
                                 e.what());
               }
               return nlohmann::json(nullptr);
             }});
}

}  // namespace korvia::platform

#include "commands/updates/commands.hpp"

#include <memory>

#include "commands/updates/https_fetch.hpp"

namespace korvia::commands::updates {
namespace {

// Both commands read or replace PendingUpdate: they run one after the other.
std::string updates_order(const channel::Call&) { return "updates"; }

}  // namespace

void register_commands(channel::CommandTable& table, PendingUpdate& pending,
                       UpdateServices services) {
  auto shared = std::make_shared<UpdateServices>(std::move(services));
  table.add({"update_check",
             channel::Runs::OnWorker,
             channel::BodyKind::Json,
             {},
             [shared, &pending](const channel::Call&) -> channel::Answer {
               const auto result = Updater(shared->settings, shared->fetch, pending).check();
               switch (result.status) {
                 case CheckStatus::Disabled:
                   return nlohmann::json{{"status", "disabled"}};
                 case CheckStatus::UpToDate:
                   return nlohmann::json{{"status", "upToDate"}};
                 case CheckStatus::Ready:
                   break;
               }
               return nlohmann::json{{"status", "ready"}, {"version", result.version}};
             },
             updates_order});
  table.add({"update_install",
             channel::Runs::OnWorker,
             channel::BodyKind::Json,
             {},
             [shared, &pending](const channel::Call&) -> channel::Answer {
               const auto program = Updater(shared->settings, shared->fetch, pending).install();
               shared->relaunch(program);
               return nlohmann::json(nullptr);
             },
             updates_order});
}

UpdateServices system_update_services(const std::filesystem::path& program_dir,
                                      std::function<void(const std::filesystem::path&)> relaunch) {
  return {build_update_settings(program_dir),
          [](const std::string& url, std::uint64_t max_bytes) {
            return HttpsFetcher().fetch(url, max_bytes);
          },
          std::move(relaunch)};
}

}  // namespace korvia::commands::updates

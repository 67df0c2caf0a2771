#include "commands/updates/commands.hpp"

#include <algorithm>
#include <memory>

#include "base/glib_ptr.hpp"
#include "commands/updates/https_fetch.hpp"

namespace korvia::commands::updates {
namespace {

// Both commands read or replace PendingUpdate: they run one after the other.
std::string updates_order(const channel::Call&) { return "updates"; }

// The open files the new program is started with: those the user opened, each once, in order. A
// page cannot widen what the next run may read by naming other paths.
std::vector<std::string> files_to_reopen(const nlohmann::json& paths,
                                         const std::function<bool(const std::string&)>& opened) {
  std::vector<std::string> files;
  for (const auto& value : paths) {
    const auto path = value.get<std::string>();
    if (opened(path) && std::find(files.begin(), files.end(), path) == files.end()) {
      files.push_back(path);
    }
  }
  return files;
}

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
             {{"paths", channel::ArgType::StringArray}},
             [shared, &pending](const channel::Call& call) -> channel::Answer {
               auto files = files_to_reopen(call.args["paths"], shared->opened);
               const auto program = Updater(shared->settings, shared->fetch, pending).install();
               shared->relaunch(program, files);
               return nlohmann::json(nullptr);
             },
             updates_order});
}

UpdateServices system_update_services(const std::filesystem::path& program_dir, Relaunch relaunch,
                                      std::function<bool(const std::string&)> opened) {
  auto settings = build_update_settings(program_dir);
  // Only builds made for the update tests name a certificate; everyone else trusts the system's.
  std::shared_ptr<GTlsDatabase> trusted;
  if (!settings.test_certificate.empty()) {
    trusted.reset(g_tls_file_database_new(settings.test_certificate.c_str(), nullptr),
                  GObjectUnref());
  }
  return {std::move(settings),
          [trusted](const std::string& url, std::uint64_t max_bytes) {
            return HttpsFetcher(trusted.get()).fetch(url, max_bytes);
          },
          std::move(relaunch), std::move(opened)};
}

}  // namespace korvia::commands::updates

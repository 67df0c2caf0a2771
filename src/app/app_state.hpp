#pragma once
// Per-process state shared by every command. Each object guards itself with its own lock; no
// command holds two of them at once.

#include <atomic>
#include <filesystem>
#include <memory>

#include "commands/open_file/opened_files.hpp"
#include "commands/print/print_jobs.hpp"

namespace korvia {

namespace stores {
class RecentStore;
class PositionStore;
class SignatureStore;
}  // namespace stores

struct AppState {
  commands::open_file::OpenedFiles opened_files;
  commands::open_file::PendingFiles pending_files;
  commands::print::PrintJobs print_jobs;

  // Created during set-up, once the data folder is known.
  std::filesystem::path data_dir;
  std::shared_ptr<stores::RecentStore> recent;
  std::shared_ptr<stores::PositionStore> positions;
  std::shared_ptr<stores::SignatureStore> signatures;

  std::atomic<bool> backdrop{false};
};

}  // namespace korvia

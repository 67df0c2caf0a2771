#include "commands/open_file/opened_files.hpp"

#include "base/path_rules.hpp"
#include "commands/open_file/designated_file.hpp"

namespace korvia::commands::open_file {
namespace {

// A NUL would end the path early at the system call, so such a text never names a file.
bool usable(const std::string& path) {
  return !path.empty() && path.find('\0') == std::string::npos;
}

}  // namespace

void OpenedFiles::insert(const std::string& path) { insert_all({path}); }

void OpenedFiles::insert_all(const std::vector<std::string>& paths) {
  // Resolving touches the disk, so it happens before the lock is taken.
  std::vector<std::pair<std::string, Designation>> batch;
  for (const std::string& path : paths) {
    if (!usable(path)) continue;
    batch.emplace_back(path_identity(path), Designation{path, resolve_designation(path)});
  }
  std::lock_guard lock(mutex_);
  if (poisoned_) return;
  try {
    for (auto& [identity, designation] : batch) {
      std::vector<Designation>& entries = identities_[identity];
      bool known = false;
      for (const Designation& entry : entries) {
        known = known || (entry.path == designation.path && entry.resolved == designation.resolved);
      }
      if (!known) entries.push_back(std::move(designation));
    }
  } catch (...) {
    poisoned_ = true;
    throw;
  }
}

bool OpenedFiles::contains(const std::string& path) const { return find(path).has_value(); }

std::optional<Designation> OpenedFiles::find(const std::string& path) const {
  if (!usable(path)) return std::nullopt;
  const std::string identity = path_identity(path);
  std::lock_guard lock(mutex_);
  if (poisoned_) return std::nullopt;
  const auto found = identities_.find(identity);
  if (found == identities_.end() || found->second.empty()) return std::nullopt;
  // Prefer the entry spelt exactly like the request; otherwise the earliest with this identity.
  // The newest designation of a text wins, since it reflects the latest choice of the user.
  for (auto entry = found->second.rbegin(); entry != found->second.rend(); ++entry) {
    if (entry->path == path) return *entry;
  }
  return found->second.front();
}

bool OpenedFiles::poisoned() const {
  std::lock_guard lock(mutex_);
  return poisoned_;
}

void PendingFiles::replace(std::vector<std::string> paths) {
  std::lock_guard lock(mutex_);
  paths_ = std::move(paths);
}

std::vector<std::string> PendingFiles::take() {
  std::lock_guard lock(mutex_);
  taken_ = true;
  std::vector<std::string> taken;
  taken.swap(paths_);
  return taken;
}

bool PendingFiles::append_if_not_taken(const std::vector<std::string>& paths) {
  std::lock_guard lock(mutex_);
  if (taken_) return false;
  paths_.insert(paths_.end(), paths.begin(), paths.end());
  return true;
}

}  // namespace korvia::commands::open_file

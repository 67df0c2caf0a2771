#pragma once
// PendingUpdate: the one downloaded and verified update of this process, if any.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace korvia::commands::updates {

struct DownloadedUpdate {
  std::string version;
  std::string notes;
  std::string signature;  // checked again just before installing
  std::vector<unsigned char> bytes;
};

class PendingUpdate {
 public:
  void replace(DownloadedUpdate update) {
    std::lock_guard lock(mutex_);
    update_ = std::move(update);
  }
  std::optional<DownloadedUpdate> take() {
    std::lock_guard lock(mutex_);
    auto taken = std::move(update_);
    update_.reset();
    return taken;
  }
  std::optional<std::string> version() const {
    std::lock_guard lock(mutex_);
    if (!update_) return std::nullopt;
    return update_->version;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<DownloadedUpdate> update_;
};

}  // namespace korvia::commands::updates

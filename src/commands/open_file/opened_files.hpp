#pragma once
// The user-path allowlist and the launch paths waiting for the UI layer.

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace korvia::commands::open_file {

// The allowlist: every path the user opened or chose. Only grows. A poisoned lock (an exception left
// the critical section) makes lookups answer "not allowed" and inserts do nothing.
class OpenedFiles {
 public:
  void insert(const std::string& path);
  void insert_all(const std::vector<std::string>& paths);  // one batch, one lock
  bool contains(const std::string& path) const;
  bool poisoned() const;

 private:
  mutable std::mutex mutex_;
  bool poisoned_ = false;
  std::set<std::string> identities_;
};

class PendingFiles {
 public:
  void replace(std::vector<std::string> paths);
  std::vector<std::string> take();  // empties the list

 private:
  std::mutex mutex_;
  std::vector<std::string> paths_;
};

}  // namespace korvia::commands::open_file

#pragma once
// The user-path allowlist and the launch paths waiting for the UI layer.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace korvia::commands::open_file {

// One path the user designated, with where it led when it was designated. File operations go
// through `resolved` and refuse when the path now leads elsewhere (a symbolic link added or
// changed since), so the allowlist names files, not merely path texts.
struct Designation {
  std::string path;                // the text as designated
  std::filesystem::path resolved;  // absolute, links resolved as far as the path existed
};

// The allowlist: every path the user opened or chose. Only grows. Paths are compared by
// path_identity(); a lookup answers the designated entry itself, so the file opened is always the
// one designated even when the request spells the path differently. A poisoned lock (an exception
// left the critical section) makes lookups answer "not allowed" and inserts do nothing.
class OpenedFiles {
 public:
  void insert(const std::string& path);
  void insert_all(const std::vector<std::string>& paths);  // one batch, one lock
  bool contains(const std::string& path) const;
  std::optional<Designation> find(const std::string& path) const;
  bool poisoned() const;

 private:
  mutable std::mutex mutex_;
  bool poisoned_ = false;
  // identity -> designations with that identity, in insertion order
  std::map<std::string, std::vector<Designation>> identities_;
};

class PendingFiles {
 public:
  void replace(std::vector<std::string> paths);
  std::vector<std::string> take();  // empties the list
  // Adds paths of a later launch while the UI layer has not taken the list yet (it cannot receive
  // events before then); answers false once it has, and the caller sends them as an event.
  bool append_if_not_taken(const std::vector<std::string>& paths);

 private:
  std::mutex mutex_;
  std::vector<std::string> paths_;
  bool taken_ = false;
};

}  // namespace korvia::commands::open_file

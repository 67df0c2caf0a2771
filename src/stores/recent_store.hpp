#pragma once
// The recent-files list, newest first, kept in "recent-files.json".

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "stores/guarded_lock.hpp"

namespace korvia::stores {

inline constexpr std::size_t kMaxRecentFiles = 20;

struct RecentFile {
  std::string path;
  std::string name;
  std::uint64_t opened_at = 0;

  bool operator==(const RecentFile&) const = default;
};

nlohmann::ordered_json to_json(const RecentFile& file);
nlohmann::ordered_json to_json(const std::vector<RecentFile>& files);

// The list held by a "recent-files.json" value, or nothing when it is not of the expected shape.
// Entries that are malformed, not PDF paths (see is_pdf_path), repeated, or beyond the first
// kMaxRecentFiles are left out.
std::optional<std::vector<RecentFile>> parse_recent_data(const nlohmann::json& value);

class RecentStore {
 public:
  // Loads the file; anything wrong with it gives an empty list.
  explicit RecentStore(std::filesystem::path file);

  std::vector<RecentFile> list();
  // These throw HostError: "Internal state lock was poisoned." or a write failure's text (the
  // change stays in memory then).
  std::vector<RecentFile> add(const std::string& path, const std::string& name);
  std::vector<RecentFile> remove(const std::string& path);
  void clear();

  const std::filesystem::path& file() const { return file_; }

 private:
  void write();

  std::filesystem::path file_;
  GuardedLock lock_;
  std::vector<RecentFile> files_;
  bool damaged_ = false;  // the file could not be read: kept aside before the first write
};

}  // namespace korvia::stores

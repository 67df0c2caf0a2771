/*
 * Keeps the recent-files list in memory and mirrors each change to its JSON file. The constructor
 * loads and filters the file through parse_recent_data and remembers whether an existing file was
 * unusable. Every later read or change goes through lock_. Each change edits files_ and then calls
 * write(), which moves a damaged file aside once and then replaces the file atomically.
 */
#include "stores/recent_store.hpp"

#include <algorithm>

#include "base/path_rules.hpp"
#include "stores/clock.hpp"
#include "stores/json_file.hpp"

namespace korvia::stores {
namespace {

constexpr char kPoisoned[] = "Internal state lock was poisoned.";

}  // namespace

nlohmann::ordered_json to_json(const RecentFile& file) {
  nlohmann::ordered_json value = nlohmann::ordered_json::object();
  value["path"] = file.path;
  value["name"] = file.name;
  value["openedAt"] = file.opened_at;
  return value;
}

nlohmann::ordered_json to_json(const std::vector<RecentFile>& files) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const RecentFile& file : files) array.push_back(to_json(file));
  return array;
}

std::optional<std::vector<RecentFile>> parse_recent_data(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto files = value.find("files");
  if (files == value.end() || !files->is_array()) return std::nullopt;
  std::vector<RecentFile> parsed;
  for (const nlohmann::json& entry : *files) {
    // The cap counts accepted entries, not raw ones, so skipped entries do not use up the 20
    // places, and nothing after the 20th accepted entry is examined.
    if (parsed.size() == kMaxRecentFiles) break;
    // Every entry joins the allowlist, so it must pass what every other way in passes; a damaged
    // entry is skipped, never the whole list.
    if (!entry.is_object()) continue;
    const auto path = entry.find("path");
    const auto name = entry.find("name");
    const auto opened_at = entry.find("openedAt");
    if (path == entry.end() || !path->is_string() || name == entry.end() || !name->is_string() ||
        opened_at == entry.end() || !opened_at->is_number_unsigned()) {
      continue;
    }
    const std::string& text = path->get_ref<const std::string&>();
    if (text.empty() || text.find('\0') != std::string::npos || !is_pdf_path(text)) continue;
    // The first match wins, and the list is stored newest first, so the newer of two matching
    // entries is the one kept.
    const bool duplicate = std::any_of(parsed.begin(), parsed.end(), [&](const RecentFile& file) {
      return same_recent_path(file.path, text);
    });
    if (duplicate) continue;
    parsed.push_back({text, name->get<std::string>(), opened_at->get<std::uint64_t>()});
  }
  return parsed;
}

RecentStore::RecentStore(std::filesystem::path file) : file_(std::move(file)) {
  const JsonFile loaded = read_json_file(file_);
  std::optional<std::vector<RecentFile>> files;
  // Only a wrong overall shape leaves `files` empty; bad single entries were already skipped and
  // do not count as damage.
  if (loaded.value) files = parse_recent_data(*loaded.value);
  if (files) files_ = std::move(*files);
  // A missing file is not damage. An existing file that yields no list is kept aside by the first
  // write() instead of being overwritten.
  damaged_ = loaded.present && !files;
}

std::vector<RecentFile> RecentStore::list() {
  // With a poisoned lock this answers an empty list, where the changing methods throw kPoisoned.
  return lock_.run([&] { return files_; }, [] { return std::vector<RecentFile>{}; });
}

std::vector<RecentFile> RecentStore::add(const std::string& path, const std::string& name) {
  return lock_.run(
      [&] {
        // Erasing before inserting makes re-adding a path move it to the top with the new name and
        // time, rather than repeating it.
        std::erase_if(files_,
                      [&](const RecentFile& file) { return same_recent_path(file.path, path); });
        files_.insert(files_.begin(), RecentFile{path, name, now_ms()});
        // This drops the oldest entry from the tail. With 20 entries, adding a new path gives 21
        // and the last one goes; re-adding a listed path gives 19 + 1 and nothing is dropped.
        if (files_.size() > kMaxRecentFiles) files_.resize(kMaxRecentFiles);
        write();
        return files_;
      },
      []() -> std::vector<RecentFile> { throw HostError(kPoisoned); });
}

std::vector<RecentFile> RecentStore::remove(const std::string& path) {
  return lock_.run(
      [&] {
        std::erase_if(files_,
                      [&](const RecentFile& file) { return same_recent_path(file.path, path); });
        // This writes even when no entry matched.
        write();
        return files_;
      },
      []() -> std::vector<RecentFile> { throw HostError(kPoisoned); });
}

void RecentStore::clear() {
  lock_.run(
      [&] {
        files_.clear();
        // The file is rewritten with an empty "files" array, not deleted.
        write();
      },
      [] { throw HostError(kPoisoned); });
}

void RecentStore::write() {
  // If move_aside throws, damaged_ stays set, so the next write tries again before anything is
  // overwritten.
  if (damaged_) {
    move_aside(file_);
    damaged_ = false;
  }
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  data["files"] = to_json(files_);
  write_json_atomic(file_, data);
}

}  // namespace korvia::stores

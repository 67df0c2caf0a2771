/*
 * Keeps each document's last reading position, mapped by key, in one JSON file. The constructor
 * loads the file once. Every later get, set and size runs under a GuardedLock, and each set
 * rewrites the whole file. A file that exists but does not parse is moved aside on the first
 * write, not on load.
 */
#include "stores/position_store.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "stores/clock.hpp"
#include "stores/json_file.hpp"

namespace korvia::stores {

nlohmann::ordered_json to_json(const Position& position) {
  nlohmann::ordered_json value = nlohmann::ordered_json::object();
  value["page"] = position.page;
  value["offset"] = position.offset;
  value["zoomMode"] = position.zoom_mode;
  value["scale"] = position.scale;
  value["updatedAt"] = position.updated_at;
  return value;
}

// The fields page, zoomMode and scale are required, while offset and updatedAt are optional. Each
// failure stops at the first bad field and reports one message, written through `error` only when
// it is not null.
std::optional<Position> parse_position(const nlohmann::json& value, std::string* error) {
  const auto fail = [&](const char* message) -> std::optional<Position> {
    if (error != nullptr) *error = message;
    return std::nullopt;
  };
  if (!value.is_object()) return fail("a position must be an object");
  Position position;
  const auto page = value.find("page");
  if (page == value.end()) return fail("missing field `page`");
  // Values outside 32 bits are rejected, not truncated. For example, 4294967296 fails while
  // 4294967295 passes.
  if (!page->is_number_unsigned() ||
      page->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    return fail("`page` must be an unsigned 32-bit integer");
  }
  position.page = page->get<std::uint32_t>();

  if (const auto offset = value.find("offset"); offset != value.end()) {
    if (!offset->is_number()) return fail("`offset` must be a number");
    position.offset = offset->get<double>();
  }
  const auto zoom_mode = value.find("zoomMode");
  if (zoom_mode == value.end()) return fail("missing field `zoomMode`");
  if (!zoom_mode->is_string()) return fail("`zoomMode` must be a string");
  if (zoom_mode->get_ref<const std::string&>().size() > kMaxZoomModeBytes) {
    return fail("`zoomMode` is too long");
  }
  position.zoom_mode = zoom_mode->get<std::string>();

  const auto scale = value.find("scale");
  if (scale == value.end()) return fail("missing field `scale`");
  if (!scale->is_number()) return fail("`scale` must be a number");
  position.scale = scale->get<double>();

  if (const auto updated_at = value.find("updatedAt"); updated_at != value.end()) {
    if (!updated_at->is_number_unsigned()) return fail("`updatedAt` must be an unsigned integer");
    position.updated_at = updated_at->get<std::uint64_t>();
  }
  return position;
}

// The whole file is accepted or rejected as one. A single overlong key or bad entry discards every
// entry.
std::optional<std::map<std::string, Position>> parse_position_data(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto entries = value.find("entries");
  if (entries == value.end() || !entries->is_object()) return std::nullopt;
  std::map<std::string, Position> parsed;
  for (const auto& [key, entry] : entries->items()) {
    if (key.size() > kMaxPositionKeyBytes) return std::nullopt;
    std::optional<Position> position = parse_position(entry);
    if (!position) return std::nullopt;
    parsed[key] = std::move(*position);
  }
  return parsed;
}

PositionStore::PositionStore(std::filesystem::path file) : file_(std::move(file)) {
  const JsonFile loaded = read_json_file(file_);
  std::optional<std::map<std::string, Position>> entries;
  if (loaded.value) entries = parse_position_data(*loaded.value);
  if (entries) entries_ = std::move(*entries);
  // A file that is present but does not parse leaves the store empty and flagged as damaged. A
  // missing file is simply an empty store.
  damaged_ = loaded.present && !entries;
}

std::optional<Position> PositionStore::get(const std::string& key) {
  return lock_.run(
      [&]() -> std::optional<Position> {
        const auto found = entries_.find(key);
        if (found == entries_.end()) return std::nullopt;
        return found->second;
      },
      []() -> std::optional<Position> { return std::nullopt; });
}

void PositionStore::set(const std::string& key, Position position) {
  // The key length is checked before taking the lock, so this HostError cannot poison it.
  if (key.size() > kMaxPositionKeyBytes) throw HostError("This document key is too long.");
  lock_.run(
      [&] {
        // The stored time is always the store's own clock, whatever time the caller sent.
        position.updated_at = now_ms();
        entries_[key] = std::move(position);
        if (entries_.size() > kMaxPositions) {
          // Above the limit, the oldest entries are evicted. nth_element puts the `excess`
          // smallest (time, key) pairs first, so ties on time go to the smaller key. With one
          // entry over the limit, only the entry with the oldest updatedAt is erased.
          std::vector<std::pair<std::uint64_t, std::string>> by_age;
          by_age.reserve(entries_.size());
          for (const auto& [entry_key, entry] : entries_)
            by_age.emplace_back(entry.updated_at, entry_key);
          const std::size_t excess = entries_.size() - kMaxPositions;
          std::nth_element(by_age.begin(), by_age.begin() + static_cast<std::ptrdiff_t>(excess),
                           by_age.end());
          for (std::size_t i = 0; i < excess; ++i) entries_.erase(by_age[i].second);
        }
        // The new value is in memory before the write. If the write throws a HostError, memory
        // keeps the change while the file does not.
        write();
      },
      [] { throw HostError("Internal state lock was poisoned."); });
}

std::size_t PositionStore::size() {
  // A poisoned lock reports zero entries.
  return lock_.run([&] { return entries_.size(); }, [] { return std::size_t{0}; });
}

void PositionStore::write() {
  // The damaged file is moved aside only once, just before it would otherwise be overwritten.
  if (damaged_) {
    move_aside(file_);
    damaged_ = false;
  }
  nlohmann::ordered_json entries = nlohmann::ordered_json::object();
  for (const auto& [key, position] : entries_) entries[key] = to_json(position);
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  data["entries"] = std::move(entries);
  write_json_atomic(file_, data);
}

}  // namespace korvia::stores

#pragma once
// Reading positions by document key, kept in "positions.json".

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "stores/guarded_lock.hpp"

namespace korvia::stores {

inline constexpr std::size_t kMaxPositions = 1000;
// Keys are a content hash and a size (about 80 characters); zoom modes are short names.
inline constexpr std::size_t kMaxPositionKeyBytes = 256;
inline constexpr std::size_t kMaxZoomModeBytes = 32;

struct Position {
  std::uint32_t page = 0;
  double offset = 0;
  std::string zoom_mode;
  double scale = 1;
  std::uint64_t updated_at = 0;

  bool operator==(const Position&) const = default;
};

nlohmann::ordered_json to_json(const Position& position);

// A position as the UI layer or the file gives it: `page` (unsigned 32-bit), `zoomMode` (string)
// and `scale` (number) required, `offset` (number) optional, `updatedAt` (unsigned) optional.
// Nothing when a member is missing or of the wrong type; `error` then names the member.
std::optional<Position> parse_position(const nlohmann::json& value, std::string* error = nullptr);

// The map held by a "positions.json" value, or nothing when it is not of the expected shape.
std::optional<std::map<std::string, Position>> parse_position_data(const nlohmann::json& value);

class PositionStore {
 public:
  // Loads the file; anything wrong with it gives an empty map.
  explicit PositionStore(std::filesystem::path file);

  std::optional<Position> get(const std::string& key);
  // Stores `position` with the current time. Throws HostError: "Internal state lock was
  // poisoned." or a write failure's text (the change stays in memory then).
  void set(const std::string& key, Position position);

  std::size_t size();
  const std::filesystem::path& file() const { return file_; }

 private:
  void write();

  std::filesystem::path file_;
  GuardedLock lock_;
  std::map<std::string, Position> entries_;
  bool damaged_ = false;  // the file could not be read: kept aside before the first write
};

}  // namespace korvia::stores

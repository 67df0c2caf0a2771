#include "stores/json_file.hpp"

#include "base/bytes.hpp"
#include "base/files.hpp"
#include "base/path_rules.hpp"

namespace korvia::stores {

std::optional<nlohmann::json> read_json_file(const std::filesystem::path& path) {
  std::string text;
  try {
    text = read_whole_file(path, kMaxJsonStoreBytes);
  } catch (const FileError&) {
    return std::nullopt;
  }
  if (!is_valid_utf8(text)) return std::nullopt;
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::string to_indented_json(const nlohmann::ordered_json& value) {
  return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void write_json_atomic(const std::filesystem::path& path, const nlohmann::ordered_json& value) {
  const std::string text = to_indented_json(value);
  AtomicWrite how;
  how.create_folders = true;
  write_file_atomically(path, bytes_view(text), how);
}

}  // namespace korvia::stores

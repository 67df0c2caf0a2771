#include "stores/json_file.hpp"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "app/command_table.hpp"
#include "commands/os_error.hpp"
#include "commands/unique_fd.hpp"

namespace korvia::stores {

using commands::os_error_text;
using commands::UniqueFd;

void create_private_folders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path current = folder; !current.empty(); current = current.parent_path()) {
    struct stat info {};
    if (::stat(current.c_str(), &info) == 0) break;
    missing.push_back(current);
    if (current == current.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) throw HostError(os_error_text(errno));
  }
}

std::optional<std::string> read_text_file(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

std::optional<nlohmann::json> read_json_file(const std::filesystem::path& path) {
  const std::optional<std::string> text = read_text_file(path);
  if (!text || !g_utf8_validate(text->data(), static_cast<gssize>(text->size()), nullptr)) {
    return std::nullopt;
  }
  nlohmann::json value = nlohmann::json::parse(*text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::string to_indented_json(const nlohmann::ordered_json& value) {
  return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void write_file_atomic(const std::filesystem::path& path, const std::filesystem::path& temporary,
                       std::span<const std::uint8_t> bytes) {
  if (path.has_parent_path()) create_private_folders(path.parent_path());
  UniqueFd fd(
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) throw HostError(os_error_text(errno));
  const auto fail = [&](int error) {
    fd.close();
    ::unlink(temporary.c_str());
    throw HostError(os_error_text(error));
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<std::size_t>(written);
  }
  // Flushed before the rename, so a crash leaves the old file or the new one, never an empty one.
  if (::fsync(fd.get()) != 0) fail(errno);
  if (fd.close() != 0) fail(errno);
  if (::rename(temporary.c_str(), path.c_str()) != 0) fail(errno);
}

void write_json_atomic(const std::filesystem::path& path, const nlohmann::ordered_json& value) {
  const std::string text = to_indented_json(value);
  std::filesystem::path temporary = path;
  temporary.replace_extension("json.tmp");
  write_file_atomic(path, temporary,
                    std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace korvia::stores

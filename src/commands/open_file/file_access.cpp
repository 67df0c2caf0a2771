#include "commands/open_file/file_access.hpp"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "base/errors.hpp"
#include "base/os_error.hpp"
#include "base/path_open.hpp"
#include "base/path_rules.hpp"
#include "base/unique_fd.hpp"
#include "commands/open_file/designated_file.hpp"

namespace korvia::commands::open_file {
namespace {

std::string quoted(const std::string& path) { return "\u201c" + path + "\u201d"; }

// The designated path's current target, or nothing when the path is not allowed or now leads
// somewhere it did not lead when the user designated it.
std::optional<std::filesystem::path> allowed_target(const OpenedFiles& opened,
                                                    const std::string& path) {
  const std::optional<Designation> designation = opened.find(path);
  if (!designation || !still_leads_to(*designation)) return std::nullopt;
  return designation->resolved;
}

// The resolved path holds no link, so a link met anywhere on it now was swapped in since the
// check: Links::Refuse fails then instead of following it out of the designated folder.
// O_NONBLOCK: a FIFO swapped in must not hang the caller.
UniqueFd open_for_reading(const std::filesystem::path& target) {
  UniqueFd fd = open_path(target, O_RDONLY | O_NONBLOCK, 0, Links::Refuse);
  if (!fd.valid()) throw HostError(os_error_text(errno));
  return fd;
}

// Reads into `buffer` from `offset` until it is full or the file ends; answers the count read.
std::size_t read_at(int fd, std::uint8_t* buffer, std::size_t count, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw HostError(os_error_text(errno));
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::string sha256_hex(const std::uint8_t* data, std::size_t size) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, data, static_cast<gssize>(size));
  std::string hex = g_checksum_get_string(checksum);
  g_checksum_free(checksum);
  return hex;
}

}  // namespace

nlohmann::json to_json(const FileDescription& description) {
  return nlohmann::json{{"path", description.path},
                        {"name", description.name},
                        {"size", description.size},
                        {"key", description.key}};
}

FileDescription stat_file(const OpenedFiles& opened, const std::string& path) {
  const std::optional<std::filesystem::path> target = allowed_target(opened, path);
  if (!target) throw HostError(quoted(path) + " was not opened by the user.");

  struct stat info {};
  if (::stat(target->c_str(), &info) != 0) {
    throw HostError("Cannot open " + quoted(path) + ": " + os_error_text(errno));
  }
  if (!S_ISREG(info.st_mode)) throw HostError(quoted(path) + " is not a file.");

  const UniqueFd fd = open_for_reading(*target);
  // The opened file is the one described, whatever happened to the path meanwhile.
  if (::fstat(fd.get(), &info) != 0) throw HostError(os_error_text(errno));
  if (!S_ISREG(info.st_mode)) throw HostError(quoted(path) + " is not a file.");

  const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
  Bytes head(static_cast<std::size_t>(std::min(size, kKeyPrefixBytes)));
  const std::size_t got = read_at(fd.get(), head.data(), head.size(), 0);

  return FileDescription{path, display_name(path), size,
                         sha256_hex(head.data(), got) + "-" + std::to_string(size)};
}

Bytes read_file_range(const OpenedFiles& opened, const std::string& path, std::uint64_t offset,
                      std::uint64_t length) {
  const std::optional<std::filesystem::path> target = allowed_target(opened, path);
  if (!target) throw HostError("File was not opened by the user.");

  const UniqueFd fd = open_for_reading(*target);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throw HostError(os_error_text(errno));

  const std::uint64_t size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  const std::uint64_t max_offset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
  if (offset >= size || offset > max_offset) return {};
  // Sized by what the file holds, so a request of 64 MiB for a small file allocates little.
  const std::uint64_t wanted = std::min({length, kMaxRangeBytes, size - offset});
  Bytes bytes(static_cast<std::size_t>(wanted));
  bytes.resize(read_at(fd.get(), bytes.data(), bytes.size(), offset));
  return bytes;
}

UniqueFd open_designated_file(const OpenedFiles& opened, const std::string& path) {
  const std::optional<std::filesystem::path> target = allowed_target(opened, path);
  if (!target) throw HostError("File was not opened by the user.");
  UniqueFd fd = open_for_reading(*target);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throw HostError(os_error_text(errno));
  if (!S_ISREG(info.st_mode)) throw HostError(quoted(path) + " is not a file.");
  return fd;
}

}  // namespace korvia::commands::open_file

#include "commands/save/file_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/files.hpp"
#include "base/os_error.hpp"

namespace korvia::commands::save {
namespace {

// A target the user cannot write. The owner write bit matters even where access() would allow
// the write, since the program often runs with privileges that ignore permission bits.
bool is_read_only(int folder, const std::string& file_name, const struct stat& info) {
  if ((info.st_mode & S_IWUSR) == 0) return true;
  return ::faccessat(folder, file_name.c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0;
}

}  // namespace

bool is_busy_or_read_only(int err) {
  return err == EACCES || err == EPERM || err == EBUSY || err == ETXTBSY || err == EROFS;
}

std::string busy_or_read_only_message(const std::string& name) {
  return "\u201c" + name +
         "\u201d could not be saved because it is open in another program or read-only. Close it "
         "there, or use Save As.";
}

void replace_file(const std::filesystem::path& target, const std::string& name,
                  std::span<const std::uint8_t> bytes) {
  // An existing target's mode decides how the new file may be created: a private document must
  // never be readable by others, not even while it is being written.
  struct stat before {};
  const bool existed = ::stat(target.c_str(), &before) == 0 && S_ISREG(before.st_mode);

  const std::string file_name = target.filename().string();
  AtomicWrite how;
  how.new_file_mode = existed ? S_IRUSR | S_IWUSR : 0666;
  how.folder_links = Links::Refuse;
  how.before_commit = [&](int fd, int folder) {
    struct stat info {};
    if (::fstatat(folder, file_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (is_read_only(folder, file_name, info)) throw HostError(busy_or_read_only_message(name));
    if (!S_ISREG(info.st_mode)) return;
    // Keep the target's owner and group where allowed, each on its own: an unprivileged program
    // cannot give files away but may keep a group it belongs to. A file that changed hands loses
    // its set-user-ID and set-group-ID bits, which would otherwise grant the saver's identity.
    const bool owner_kept = info.st_uid == ::geteuid() || ::fchown(fd, info.st_uid, -1) == 0;
    const bool group_kept = info.st_gid == ::getegid() || ::fchown(fd, -1, info.st_gid) == 0;
    mode_t mode = info.st_mode & 07777;
    if (!owner_kept) mode &= ~(S_ISUID | S_ISGID);
    if (!group_kept) mode &= ~S_ISGID;
    if (::fchmod(fd, mode) != 0) throw HostError(os_error_text(errno));
  };
  try {
    write_file_atomically(target, bytes, how);
  } catch (const AtomicWriteError& error) {
    if (error.stage() == AtomicWriteError::Stage::Temporary) throw;
    if (is_busy_or_read_only(error.err())) throw HostError(busy_or_read_only_message(name));
    throw HostError("\u201c" + name + "\u201d could not be saved: " + error.what());
  }
}

}  // namespace korvia::commands::save

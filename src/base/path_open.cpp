/*
 * Opens paths either in the ordinary way or with every symbolic link refused, and adds O_CLOEXEC
 * to each open. open_path tries openat2 with RESOLVE_NO_SYMLINKS and falls back to
 * open_without_links_by_walk when the kernel or a sandbox rejects that call. The walk keeps one
 * O_PATH descriptor for the current folder and opens the next component relative to it.
 * open_folder builds on open_path. Every failure comes back as an invalid descriptor with errno
 * set, rewritten to ELOOP when the failing component is a link.
 */
#include "base/path_open.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace korvia {
namespace {

// The whole O_TMPFILE mask is compared because it shares bits with O_DIRECTORY, so a plain
// O_DIRECTORY open must not count as creating; the mode is passed only when creating.
bool creates(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

// A failed open of `name` in `folder` that met a symbolic link reports ELOOP, whichever error the
// other flags made the system report first (O_DIRECTORY reports ENOTDIR for a link).
void report_link_as_loop(int folder, const std::string& name) {
  // errno is saved first because fstatat may overwrite it when it fails.
  const int err = errno;
  struct stat info {};
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
    errno = ELOOP;
  } else {
    errno = err;
  }
}

}  // namespace

UniqueFd open_without_links_by_walk(const std::filesystem::path& path, int flags, mode_t mode) {
  std::vector<std::string> names;
  for (const std::filesystem::path& part : path.relative_path()) {
    if (!part.empty() && part != ".") names.push_back(part.string());
  }
  UniqueFd current(::open(path.is_absolute() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!current.valid()) return current;
  // A path with no names left, such as "/" or ".", opens the starting folder itself with the
  // caller's flags.
  if (names.empty()) return UniqueFd(::openat(current.get(), ".", flags | O_CLOEXEC, mode));
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    UniqueFd next(
        ::openat(current.get(), names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) {
      report_link_as_loop(current.get(), names[i]);
      return next;
    }
    current = std::move(next);
  }
  UniqueFd last(::openat(current.get(), names.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC,
                         creates(flags) ? mode : 0));
  if (!last.valid()) report_link_as_loop(current.get(), names.back());
  return last;
}

UniqueFd open_path(const std::filesystem::path& path, int flags, mode_t mode, Links links) {
  if (links == Links::Follow) {
    return UniqueFd(::open(path.c_str(), flags | O_CLOEXEC, creates(flags) ? mode : 0));
  }
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.mode = creates(flags) ? mode : 0;
  how.resolve = RESOLVE_NO_SYMLINKS;
  const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
  if (fd >= 0) return UniqueFd(static_cast<int>(fd));
  // ENOSYS: a kernel older than openat2; EPERM: a sandbox that filters calls it does not know.
  if (errno == ENOSYS || errno == EPERM) return open_without_links_by_walk(path, flags, mode);
  return UniqueFd();
}

UniqueFd open_folder(const std::filesystem::path& folder, Links links) {
  UniqueFd fd = open_path(folder, O_RDONLY | O_DIRECTORY, 0, links);
  // When the folder cannot be read, it is retried as a path-only descriptor, which openat and
  // renameat still accept.
  if (!fd.valid() && errno == EACCES) fd = open_path(folder, O_PATH | O_DIRECTORY, 0, links);
  return fd;
}

}  // namespace korvia

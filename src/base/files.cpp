#include "base/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "base/os_error.hpp"
#include "base/unique_fd.hpp"

namespace korvia {
namespace {

std::uint64_t nanoseconds_now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto count = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

using Stage = AtomicWriteError::Stage;

// A named temporary file in the target's folder, removed unless it was committed.
class TemporaryName {
 public:
  explicit TemporaryName(int folder) : folder_(folder) {}
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  ~TemporaryName() {
    if (!name_.empty() && !committed_) ::unlinkat(folder_, name_.c_str(), 0);
  }
  bool exists() const { return !name_.empty(); }
  const std::string& name() const { return name_; }
  void created(std::string name) { name_ = std::move(name); }
  void commit() { committed_ = true; }

 private:
  int folder_;
  std::string name_;
  bool committed_ = false;
};

// Another write may have taken a name in the same nanosecond; a few fresh names settle it.
constexpr int kNameTries = 16;

// Runs `make(name)` with fresh temporary names until one is not taken; answers that name.
template <typename Make>
std::string with_fresh_name(Make make) {
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    std::string name = temporary_name(static_cast<long>(::getpid()), nanoseconds_now());
    if (make(name)) return name;
    if (errno != EEXIST) break;
  }
  throw AtomicWriteError(Stage::Temporary, errno);
}

// An unnamed file in `folder`, or an invalid descriptor when the file system has none.
UniqueFd create_unnamed(int folder, mode_t mode) {
  UniqueFd fd(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
  if (fd.valid()) return fd;
  // Without support the system reports one of these (a kernel that predates the flag: EISDIR).
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return fd;
  throw AtomicWriteError(Stage::Temporary, errno);
}

UniqueFd create_named(int folder, mode_t mode, TemporaryName& temporary) {
  UniqueFd fd;
  temporary.created(with_fresh_name([&](const std::string& name) {
    fd.reset(
        ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    return fd.valid();
  }));
  return fd;
}

// Gives the unnamed file `fd` the name `name` in `folder`.
bool link_unnamed(int fd, int folder, const std::string& name) {
  const std::string own = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, own.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  // Without /proc mounted, the empty-path form (which needs more privilege) is the only way.
  return ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

// The process id in a name of the form temporary_name() writes, or in the longer form earlier
// versions wrote (".{file name}.{pid}-{nanoseconds}.korvia-tmp"); nothing for any other name.
std::optional<pid_t> temporary_pid(std::string_view name) {
  constexpr std::string_view kSuffix = ".korvia-tmp";
  if (name.empty() || name.front() != '.' || !name.ends_with(kSuffix)) return std::nullopt;
  name.remove_suffix(kSuffix.size());
  const std::size_t dash = name.rfind('-');
  const std::size_t dot = name.rfind('.', dash);
  if (dash == std::string_view::npos || dot == std::string_view::npos) return std::nullopt;
  const std::string_view pid_text = name.substr(dot + 1, dash - dot - 1);
  const std::string_view time_text = name.substr(dash + 1);
  const auto all_digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!all_digits(pid_text) || !all_digits(time_text) || pid_text.size() > 10) {
    return std::nullopt;
  }
  std::uint64_t pid = 0;
  for (const char c : pid_text) pid = pid * 10 + static_cast<std::uint64_t>(c - '0');
  if (pid == 0 || pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) {
    return std::nullopt;
  }
  return static_cast<pid_t>(pid);
}

// Removes the temporary files of ours in `folder` whose writes cannot finish any more: named as
// temporary_name() names them, regular files of this user, of a process that no longer runs and
// unchanged for kStaleTemporaryAge (a process of another pid namespace may be alive unseen).
void remove_stale_temporaries(int folder) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;  // a folder that may not be read keeps what it holds
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return;
  }
  const auto now = std::chrono::system_clock::now();
  while (const dirent* entry = ::readdir(entries)) {
    const std::optional<pid_t> pid = temporary_pid(entry->d_name);
    if (!pid || *pid == ::getpid()) continue;
    if (::kill(*pid, 0) == 0 || errno != ESRCH) continue;
    struct stat info {};
    if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    const auto changed = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(info.st_mtim.tv_sec)));
    if (now - changed < kStaleTemporaryAge) continue;
    ::unlinkat(folder, entry->d_name, 0);
  }
  ::closedir(entries);
}

void write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw AtomicWriteError(AtomicWriteError::Stage::Temporary, errno);
    }
    done += static_cast<std::size_t>(written);
  }
}

}  // namespace

FileError::FileError(int err) : HostError(os_error_text(err)), err_(err) {}
FileError::FileError(int err, const std::string& text) : HostError(text), err_(err) {}

std::string read_whole_file(const std::filesystem::path& path, std::size_t max_bytes) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) throw FileError(errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throw FileError(errno);
  if (!S_ISREG(info.st_mode)) throw FileError(EINVAL, "Not a regular file.");
  if (static_cast<std::uint64_t>(info.st_size) > max_bytes) {
    throw FileError(EFBIG, "The file is too large.");
  }
  std::string text;
  text.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError(errno);
    }
    if (got == 0) break;
    // The file may grow while it is read.
    if (text.size() + static_cast<std::size_t>(got) > max_bytes) {
      throw FileError(EFBIG, "The file is too large.");
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

void create_private_folders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path current = folder; !current.empty(); current = current.parent_path()) {
    struct stat info {};
    if (::stat(current.c_str(), &info) == 0) break;
    missing.push_back(current);
    if (current == current.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) throw FileError(errno);
  }
}

std::string temporary_name(long pid, std::uint64_t nanoseconds) {
  return "." + std::to_string(pid) + "-" + std::to_string(nanoseconds) + ".korvia-tmp";
}

void write_file_atomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                           const AtomicWrite& how) {
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  const std::string file_name = target.has_filename() ? target.filename().string() : std::string();
  if (how.create_folders) create_private_folders(folder);
  const UniqueFd folder_fd = open_folder(folder, how.folder_links);
  if (!folder_fd.valid()) throw AtomicWriteError(Stage::Temporary, errno);
  remove_stale_temporaries(folder_fd.get());

  TemporaryName named(folder_fd.get());
  UniqueFd fd;
  if (how.temporary == TemporaryKind::Unnamed) {
    fd = create_unnamed(folder_fd.get(), how.new_file_mode);
  }
  if (!fd.valid()) fd = create_named(folder_fd.get(), how.new_file_mode, named);
  write_all(fd.get(), bytes);
  if (how.before_commit) how.before_commit(fd.get(), folder_fd.get());
  // Flushed before the rename, so a crash leaves the old file or the new one, never an empty one.
  if (::fsync(fd.get()) != 0) throw AtomicWriteError(Stage::Temporary, errno);

  if (!named.exists()) {
    if (!how.replace_existing) {
      // Linked straight to the target: the link fails when the target exists.
      if (!link_unnamed(fd.get(), folder_fd.get(), file_name)) {
        throw AtomicWriteError(Stage::Commit, errno);
      }
      fd.reset();  // flushed above; the target exists now, so nothing may fail any more
      ::fsync(folder_fd.get());
      return;
    }
    named.created(with_fresh_name(
        [&](const std::string& name) { return link_unnamed(fd.get(), folder_fd.get(), name); }));
  }
  if (fd.close() != 0) throw AtomicWriteError(Stage::Temporary, errno);

  if (how.replace_existing) {
    if (::renameat(folder_fd.get(), named.name().c_str(), folder_fd.get(), file_name.c_str()) !=
        0) {
      throw AtomicWriteError(Stage::Commit, errno);
    }
    named.commit();
  } else if (::linkat(folder_fd.get(), named.name().c_str(), folder_fd.get(), file_name.c_str(),
                      0) != 0) {
    throw AtomicWriteError(Stage::Commit, errno);  // the temporary file goes with `named`
  }
  // Folders that cannot be flushed (some file systems refuse) are left so: the change is made.
  ::fsync(folder_fd.get());
}

}  // namespace korvia

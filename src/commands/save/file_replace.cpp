#include "commands/save/file_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>

#include "commands/os_error.hpp"
#include "commands/unique_fd.hpp"

namespace korvia::commands::save {
namespace {

std::uint64_t nanoseconds_now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto count = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

// Removes the temporary file unless it became the target.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!committed_) ::unlink(path_.c_str());
  }
  const std::filesystem::path& path() const { return path_; }
  void commit() { committed_ = true; }

 private:
  std::filesystem::path path_;
  bool committed_ = false;
};

void write_all(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw HostError(os_error_text(errno));
    }
    done += static_cast<std::size_t>(written);
  }
}

void sync_folder(const std::filesystem::path& folder) {
  // The rename is already done; a folder that cannot be flushed (some file systems refuse) does
  // not undo the save.
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

std::string could_not_save(const std::string& name, int err) {
  return "\u201c" + name + "\u201d could not be saved: " + os_error_text(err);
}

[[noreturn]] void throw_replace_failure(const std::string& name, int err) {
  if (is_busy_or_read_only(err)) throw HostError(busy_or_read_only_message(name));
  throw HostError(could_not_save(name, err));
}

// A target the user cannot write. The owner write bit matters even where access() would allow
// the write, since the program often runs with privileges that ignore permission bits.
bool is_read_only(const std::filesystem::path& target, const struct stat& info) {
  if ((info.st_mode & S_IWUSR) == 0) return true;
  return ::access(target.c_str(), W_OK) != 0;
}

}  // namespace

std::string temporary_name(const std::string& file_name, long pid, std::uint64_t nanoseconds) {
  return "." + file_name + "." + std::to_string(pid) + "-" + std::to_string(nanoseconds) +
         ".korvia-tmp";
}

bool is_busy_or_read_only(int err) {
  return err == EACCES || err == EPERM || err == EBUSY || err == ETXTBSY || err == EROFS;
}

std::string busy_or_read_only_message(const std::string& name) {
  return "\u201c" + name +
         "\u201d could not be saved because it is open in another program or read-only. Close it "
         "there, or use Save As.";
}

void replace_file(const std::filesystem::path& target, const std::string& name,
                  const Bytes& bytes) {
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  const std::string file_name = target.has_filename() ? target.filename().string() : std::string();

  // An existing target's mode decides how the new file may be created: a private document must
  // never be readable by others, not even while it is being written.
  struct stat before {};
  const bool existed = ::stat(target.c_str(), &before) == 0 && S_ISREG(before.st_mode);
  const mode_t create_mode = existed ? S_IRUSR | S_IWUSR : 0666;

  TemporaryFile temporary(
      folder / temporary_name(file_name, static_cast<long>(::getpid()), nanoseconds_now()));
  UniqueFd fd(::open(temporary.path().c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                     create_mode));
  if (!fd.valid()) {
    const int err = errno;
    temporary.commit();  // nothing was created, so nothing of ours may be removed
    throw HostError(os_error_text(err));
  }
  write_all(fd.get(), bytes);

  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    if (is_read_only(target, info)) throw HostError(busy_or_read_only_message(name));
    if (S_ISREG(info.st_mode)) {
      // Keep the target's owner where allowed; an unprivileged program cannot give files away,
      // and then the file stays the saver's, as it would with any new file.
      if (info.st_uid != ::geteuid() || info.st_gid != ::getegid()) {
        [[maybe_unused]] const int ignored = ::fchown(fd.get(), info.st_uid, info.st_gid);
      }
      if (::fchmod(fd.get(), info.st_mode & 07777) != 0) throw HostError(os_error_text(errno));
    }
  }
  if (::fsync(fd.get()) != 0) throw HostError(os_error_text(errno));
  if (fd.close() != 0) throw HostError(os_error_text(errno));

  if (::rename(temporary.path().c_str(), target.c_str()) != 0) {
    throw_replace_failure(name, errno);
  }
  temporary.commit();
  sync_folder(folder);
}

}  // namespace korvia::commands::save

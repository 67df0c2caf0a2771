#include "base/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

// Removes the temporary file unless it was committed.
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

void sync_folder(const std::filesystem::path& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

std::string temporary_name(const std::string& file_name, long pid, std::uint64_t nanoseconds) {
  return "." + file_name + "." + std::to_string(pid) + "-" + std::to_string(nanoseconds) +
         ".korvia-tmp";
}

void write_file_atomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                           const AtomicWrite& how) {
  using Stage = AtomicWriteError::Stage;
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  const std::string file_name = target.has_filename() ? target.filename().string() : std::string();
  if (how.create_folders) create_private_folders(folder);

  TemporaryFile temporary(
      folder / temporary_name(file_name, static_cast<long>(::getpid()), nanoseconds_now()));
  UniqueFd fd(::open(temporary.path().c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                     how.new_file_mode));
  if (!fd.valid()) {
    const int err = errno;
    temporary.commit();  // nothing was created, so nothing of ours may be removed
    throw AtomicWriteError(Stage::Temporary, err);
  }
  write_all(fd.get(), bytes);
  if (how.before_commit) how.before_commit(fd.get());
  // Flushed before the rename, so a crash leaves the old file or the new one, never an empty one.
  if (::fsync(fd.get()) != 0) throw AtomicWriteError(Stage::Temporary, errno);
  if (fd.close() != 0) throw AtomicWriteError(Stage::Temporary, errno);

  if (how.replace_existing) {
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) {
      throw AtomicWriteError(Stage::Commit, errno);
    }
    temporary.commit();
  } else if (::link(temporary.path().c_str(), target.c_str()) != 0) {
    throw AtomicWriteError(Stage::Commit, errno);  // the temporary file goes with `temporary`
  }
  sync_folder(folder);
}

}  // namespace korvia

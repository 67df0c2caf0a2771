#pragma once
// The file operations every area shares: reading a whole file, creating private folders and
// writing a file atomically.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "base/errors.hpp"
#include "base/path_open.hpp"

namespace korvia {

// A file operation refused by the system; what() is os_error_text(err()) unless said otherwise.
class FileError : public HostError {
 public:
  explicit FileError(int err);
  FileError(int err, const std::string& text);
  int err() const { return err_; }

 private:
  int err_;
};

// The whole content of a regular file of at most `max_bytes`. The file is opened without waiting
// (a FIFO put in its place cannot hang the caller). Throws FileError: the system's error (ENOENT
// when it does not exist), EINVAL "Not a regular file." or EFBIG "The file is too large.".
std::string read_whole_file(const std::filesystem::path& path, std::size_t max_bytes);

// Creates `folder` and its missing parents, each new one with mode 0700. Throws FileError.
void create_private_folders(const std::filesystem::path& folder);

// How write_file_atomically() makes its temporary file.
enum class TemporaryKind {
  // An unnamed file (O_TMPFILE) that a killed write cannot leave behind, given a temporary name
  // only just before the rename; a named one where the file system has no unnamed files.
  Unnamed,
  // Always a named temporary file.
  Named,
};

struct AtomicWrite {
  // Permission bits of a file that did not exist (the umask still applies).
  mode_t new_file_mode = 0600;
  // False: an existing target stays and the write fails with EEXIST (first writer wins).
  bool replace_existing = true;
  // Creates the missing folders of the target first (mode 0700).
  bool create_folders = false;
  // Refuse: the target's folder path was resolved in advance, so a symbolic link in it can only
  // have been swapped in since; the write then fails with ELOOP instead of following it.
  Links folder_links = Links::Follow;
  TemporaryKind temporary = TemporaryKind::Unnamed;
  // Runs with the written, not yet flushed temporary file and the target's open folder; may adjust
  // the file's owner and mode or throw to give up (the temporary file is removed then).
  std::function<void(int fd, int folder_fd)> before_commit;
};

// Where an atomic write failed.
class AtomicWriteError : public FileError {
 public:
  enum class Stage { Temporary, Commit };
  AtomicWriteError(Stage stage, int err) : FileError(err), stage_(stage) {}
  Stage stage() const { return stage_; }

 private:
  Stage stage_;
};

// ".{pid}-{nanoseconds}.korvia-tmp": short and of bounded length whatever the target's name, so
// any name the folder allows can be saved.
std::string temporary_name(long pid, std::uint64_t nanoseconds);

// A temporary file of ours left by a write that cannot finish any more: its process no longer
// runs and it was last changed this long ago. The next write to its folder removes it.
inline constexpr std::chrono::minutes kStaleTemporaryAge{10};

// Writes `bytes` so that `target` is either wholly the new content or exactly what it was. The
// target's folder is opened once and every step happens relative to it: stale temporaries of ours
// are removed; the bytes go to a fresh temporary file (created 0600 or `new_file_mode`, never
// through a link), which is flushed and renamed over the target (linked, when existing targets
// are kept); then the folder is flushed. On every failure the temporary file is removed and the
// target is untouched. Throws AtomicWriteError: Stage::Temporary while opening the folder or
// creating, writing or flushing the temporary file, Stage::Commit when the rename or link fails.
// Exceptions of before_commit pass through unchanged.
void write_file_atomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                           const AtomicWrite& how = {});

}  // namespace korvia

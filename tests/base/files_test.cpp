// Atomic writes and link-refusing opens on real folders: long names, stale temporaries, failures
// at the rename, and links in the way.

#include "base/files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "base/bytes.hpp"
#include "base/path_open.hpp"
#include "temp_dir.hpp"

namespace korvia {
namespace {

using testing::folder_entries;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

constexpr TemporaryKind kKinds[] = {TemporaryKind::Unnamed, TemporaryKind::Named};

const char* kind_name(TemporaryKind kind) {
  return kind == TemporaryKind::Unnamed ? "unnamed" : "named";
}

AtomicWrite with_kind(TemporaryKind kind) {
  AtomicWrite how;
  how.temporary = kind;
  return how;
}

// The failure of a write that must fail.
AtomicWriteError failure_of(const std::filesystem::path& target, const std::string& bytes,
                            const AtomicWrite& how) {
  try {
    write_file_atomically(target, bytes_view(bytes), how);
  } catch (const AtomicWriteError& error) {
    return error;
  }
  ADD_FAILURE() << target << " was written";
  return AtomicWriteError(AtomicWriteError::Stage::Temporary, 0);
}

// A process id that no process has: a child that has exited and been reaped.
pid_t pid_of_a_finished_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

void set_changed_seconds_ago(const std::filesystem::path& path, long seconds) {
  const timespec then{::time(nullptr) - seconds, 0};
  const timespec times[2] = {then, then};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(TemporaryName, IsShortWhateverTheTargetsName) {
  EXPECT_EQ(temporary_name(42, 1234567890123), ".42-1234567890123.korvia-tmp");
}

// 230 bytes of ASCII and 80 CJK characters (240 bytes) are legal names on every usual file
// system; a temporary name built from the target's name would pass the 255-byte limit.
TEST(AtomicWrite, SavesTheLongestLegalNames) {
  std::string cjk;
  for (int i = 0; i < 80; ++i) cjk += "\xe6\x96\x87";  // 文
  const std::string names[] = {std::string(226, 'a') + ".pdf", cjk + ".pdf"};
  for (const TemporaryKind kind : kKinds) {
    for (const std::string& name : names) {
      TempDir dir;
      write_file_atomically(dir / name, bytes_view("first"), with_kind(kind));
      write_file_atomically(dir / name, bytes_view("second"), with_kind(kind));
      EXPECT_EQ(read_file(dir / name), "second") << kind_name(kind) << " " << name.size();
      EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{name});
    }
  }
}

TEST(AtomicWrite, NewFilesGetTheirModeAndKeptTargetsStay) {
  for (const TemporaryKind kind : kKinds) {
    TempDir dir;
    AtomicWrite how = with_kind(kind);
    how.new_file_mode = 0640;
    how.replace_existing = false;
    write_file_atomically(dir / "key", bytes_view("first"), how);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "key").c_str(), &info), 0);
    EXPECT_EQ(
        info.st_mode & 0777, 0640u &
                                 ~[] {
                                   const mode_t mask = ::umask(0);
                                   ::umask(mask);
                                   return mask;
                                 }())
        << kind_name(kind);

    const AtomicWriteError error = failure_of(dir / "key", "second", how);
    EXPECT_EQ(error.stage(), AtomicWriteError::Stage::Commit);
    EXPECT_EQ(error.err(), EEXIST);
    EXPECT_EQ(read_file(dir / "key"), "first");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"key"}) << kind_name(kind);
  }
}

// A rename refused (a folder holds the target's name) removes the temporary file it had written.
TEST(AtomicWrite, FailedRenameLeavesNoTemporary) {
  for (const TemporaryKind kind : kKinds) {
    TempDir dir;
    std::filesystem::create_directory(dir / "doc.pdf");
    write_file(dir / "doc.pdf" / "inside", "kept");
    const AtomicWriteError error = failure_of(dir / "doc.pdf", "new", with_kind(kind));
    EXPECT_EQ(error.stage(), AtomicWriteError::Stage::Commit) << kind_name(kind);
    EXPECT_EQ(error.err(), EISDIR);
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"doc.pdf"}) << kind_name(kind);
    EXPECT_EQ(read_file(dir / "doc.pdf" / "inside"), "kept");
  }
}

// Only regular files of ours, named as our temporaries, of a finished process and unchanged for
// long are removed by the next write to their folder.
TEST(AtomicWrite, RemovesOnlyStaleTemporariesOfOurs) {
  TempDir dir;
  const pid_t finished = pid_of_a_finished_process();
  const std::string stale = temporary_name(finished, 1);
  const std::string stale_old_form = ".report.pdf." + std::to_string(finished) + "-2.korvia-tmp";
  struct Entry {
    std::string name;
    bool removed;
  };
  const Entry files[] = {
      {stale, true},
      {stale_old_form, true},
      {temporary_name(1, 3), false},               // pid 1 always runs
      {temporary_name(::getpid(), 4), false},      // this process may be writing it
      {temporary_name(finished, 5) + "x", false},  // not our name
      {"." + std::to_string(finished) + "-x.korvia-tmp", false},
      {std::to_string(finished) + "-6.korvia-tmp", false},
  };
  for (const Entry& file : files) {
    write_file(dir / file.name, "left over");
    set_changed_seconds_ago(dir / file.name, 3600);
  }
  const std::string young = temporary_name(finished, 7);
  write_file(dir / young, "still being written, maybe");
  const std::string folder = temporary_name(finished, 8);
  std::filesystem::create_directory(dir / folder);
  set_changed_seconds_ago(dir / folder, 3600);
  const std::string link = temporary_name(finished, 9);
  std::filesystem::create_symlink("doc.pdf", dir / link);
  set_changed_seconds_ago(dir / link, 3600);
  std::string others;
  if (::geteuid() == 0) {
    others = temporary_name(finished, 10);
    write_file(dir / others, "another user's");
    ASSERT_EQ(::chown((dir / others).c_str(), 65534, 65534), 0);
    set_changed_seconds_ago(dir / others, 3600);
  }

  write_file_atomically(dir / "doc.pdf", bytes_view("saved"));

  std::vector<std::string> expected = {"doc.pdf", young, folder, link};
  for (const Entry& file : files) {
    if (!file.removed) expected.push_back(file.name);
  }
  if (!others.empty()) expected.push_back(others);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder_entries(dir.path()), expected);
  EXPECT_EQ(read_file(dir / "doc.pdf"), "saved");
}

// A target whose folder path holds a link: followed by default, refused where the path was
// resolved in advance, and nothing is written through the link then.
TEST(AtomicWrite, LinkInTheFolderPathIsRefusedWhenLinksAreRefused) {
  for (const TemporaryKind kind : kKinds) {
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    std::filesystem::create_directory_symlink(dir / "real", dir / "link");
    AtomicWrite how = with_kind(kind);
    how.folder_links = Links::Refuse;
    const AtomicWriteError error = failure_of(dir / "link" / "doc.pdf", "new", how);
    EXPECT_EQ(error.stage(), AtomicWriteError::Stage::Temporary);
    EXPECT_EQ(error.err(), ELOOP);
    EXPECT_TRUE(folder_entries(dir / "real").empty()) << kind_name(kind);

    write_file_atomically(dir / "real" / "doc.pdf", bytes_view("direct"), how);
    write_file_atomically(dir / "link" / "doc.pdf", bytes_view("followed"), with_kind(kind));
    EXPECT_EQ(read_file(dir / "real" / "doc.pdf"), "followed");
  }
}

// openat2 and the component walk that stands in for it agree on every kind of path.
TEST(PathOpen, LinksAnywhereAreRefusedByBothResolutions) {
  TempDir dir;
  std::filesystem::create_directories(dir / "a" / "b");
  write_file(dir / "a" / "b" / "f.pdf", "content");
  std::filesystem::create_directory_symlink(dir / "a", dir / "la");
  std::filesystem::create_symlink(dir / "a" / "b" / "f.pdf", dir / "a" / "b" / "lf.pdf");
  struct Case {
    std::filesystem::path path;
    int flags;
    int err;  // 0: opens
  };
  const Case cases[] = {
      {dir / "a" / "b" / "f.pdf", O_RDONLY, 0},
      {dir / "a" / "." / "b" / "f.pdf", O_RDONLY, 0},
      {dir / "a" / "b", O_RDONLY | O_DIRECTORY, 0},
      {dir / "a" / "b" / "lf.pdf", O_RDONLY, ELOOP},
      {dir / "la" / "b" / "f.pdf", O_RDONLY, ELOOP},
      {dir / "la", O_RDONLY | O_DIRECTORY, ELOOP},
      {dir / "a" / "missing.pdf", O_RDONLY, ENOENT},
      {dir / "a" / "b" / "f.pdf" / "x", O_RDONLY, ENOTDIR},
  };
  for (const Case& c : cases) {
    for (const bool walk : {false, true}) {
      errno = 0;
      const UniqueFd fd = walk ? open_without_links_by_walk(c.path, c.flags, 0)
                               : open_path(c.path, c.flags, 0, Links::Refuse);
      const int err = fd.valid() ? 0 : errno;
      EXPECT_EQ(err, c.err) << c.path << (walk ? " by walk" : " by openat2");
    }
    const UniqueFd followed = open_path(c.path, c.flags, 0, Links::Follow);
    EXPECT_EQ(followed.valid(), c.err == 0 || c.err == ELOOP) << c.path << " followed";
  }
}

}  // namespace
}  // namespace korvia

// save_file on real files: the header, the allowlist, replacement and every failure path.

#include "commands/save/save_file.hpp"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <random>
#include <regex>
#include <thread>

#include "base/files.hpp"
#include "command_fixture.hpp"
#include "commands/save/file_replace.hpp"

namespace korvia::testing {
namespace {

// Percent-encodes every byte except ASCII letters, digits and -_.~, the form save_file expects in
// its path header; a space becomes %20 and each byte of a multi-byte letter becomes its own
// escape.
std::string encode_component(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string encoded;
  for (const unsigned char c : text) {
    // Iterating as unsigned char keeps bytes above 127 non-negative for isalnum; in the default C
    // locale they are not alphanumeric and get escaped.
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      // High four bits, then low four, in upper-case hex.
      encoded += hex[c >> 4];
      encoded += hex[c & 15];
    }
  }
  return encoded;
}

// The form of a temporary file name a save leaves behind: a dot, two digit runs joined by '-',
// then .korvia-tmp; leftovers in the crash test must match it.
const std::regex kTemporaryName(R"(\.[0-9]+-[0-9]+\.korvia-tmp)");

class SaveFile : public CommandTest {
 protected:
  // Marks the body as octet-stream and returns the error text of the refused save.
  std::string save_error(const std::string& path, const std::string& body) {
    return error_of(
        "save_file", {}, bytes_of(body),
        {{"path", encode_component(path)}, {"content-type", "application/octet-stream"}});
  }
  // Sends no content-type header; these saves succeed, so a raw body needs none.
  void save(const std::string& path, const std::string& body) {
    EXPECT_EQ(std::get<nlohmann::json>(
                  call("save_file", {}, bytes_of(body), {{"path", encode_component(path)}})),
              nlohmann::json(nullptr));
  }
};

TEST_F(SaveFile, CreatesANewFileAndReplacesAnOldOne) {
  // The space and the non-ASCII letter check that the encoded header round-trips.
  const std::string path = dir_ / "out é.pdf";
  state_.opened_files.insert(path);
  save(path, "first");
  EXPECT_EQ(read_file(path), "first");
  save(path, "");
  EXPECT_EQ(read_file(path), "");
  save(path, "second, longer");
  EXPECT_EQ(read_file(path), "second, longer");
  // After three saves the folder holds only the target, so no temporary file survives a successful
  // save.
  EXPECT_EQ(folder_entries(dir_.path()), std::vector<std::string>{"out é.pdf"});
}

TEST_F(SaveFile, KeepsTheTargetsMode) {
  const std::string path = dir_ / "private.pdf";
  write_file(path, "old");
  ::chmod(path.c_str(), 0640);
  state_.opened_files.insert(path);
  save(path, "new");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The replaced file keeps mode 0640 and stays owned by the effective user.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(info.st_uid, ::geteuid());
}

TEST_F(SaveFile, ReadOnlyTargetIsLeftAlone) {
  const std::string path = dir_ / "locked.pdf";
  write_file(path, "old");
  ::chmod(path.c_str(), 0444);
  state_.opened_files.insert(path);
  // A 0444 target gets the busy-or-read-only text, which quotes only the file name, not the full
  // path.
  EXPECT_EQ(save_error(path, "new"),
            quoted("locked.pdf") +
                " could not be saved because it is open in another program or read-only. Close it "
                "there, or use Save As.");
  EXPECT_EQ(read_file(path), "old");
  EXPECT_EQ(folder_entries(dir_.path()), std::vector<std::string>{"locked.pdf"});
}

TEST_F(SaveFile, FolderInTheWayIsReportedWithItsReason) {
  const std::string path = dir_ / "taken.pdf";
  std::filesystem::create_directory(path);
  state_.opened_files.insert(path);
  // Other failures on the target quote the file name and append the system text with its error
  // number.
  EXPECT_EQ(save_error(path, "new"),
            quoted("taken.pdf") + " could not be saved: Is a directory (os error 21)");
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(folder_entries(dir_.path()), std::vector<std::string>{"taken.pdf"});
}

TEST_F(SaveFile, UnwritableFolderAnswersTheSystemTextAlone) {
  // Skipped for root, which permission bits do not stop.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  std::filesystem::create_directory(dir_ / "ro");
  const std::string path = dir_ / "ro" / "a.pdf";
  ::chmod((dir_ / "ro").c_str(), 0555);
  state_.opened_files.insert(path);
  // Failures in the folder answer the system text alone, without the file name.
  EXPECT_EQ(save_error(path, "x"), "Permission denied (os error 13)");
}

TEST_F(SaveFile, MissingFolderAnswersTheSystemTextAlone) {
  const std::string path = dir_ / "gone" / "a.pdf";
  state_.opened_files.insert(path);
  EXPECT_EQ(save_error(path, "x"), "No such file or directory (os error 2)");
}

TEST_F(SaveFile, RequestChecks) {
  const std::string allowed = dir_ / "a.pdf";
  write_file(allowed, "old");
  state_.opened_files.insert(allowed);
  // No header, a truncated escape and an escape that is not UTF-8 are all reported as a missing
  // path.
  EXPECT_EQ(error_of("save_file", {}, bytes_of("x"), {}), "Missing file path.");
  EXPECT_EQ(error_of("save_file", {}, bytes_of("x"), {{"path", "a%2.pdf"}}), "Missing file path.");
  EXPECT_EQ(error_of("save_file", {}, bytes_of("x"), {{"path", "%C3%28"}}), "Missing file path.");
  // A JSON body is refused even though a path is given.
  EXPECT_EQ(error_of("save_file", {}, bytes_of(R"({"bytes":[1,2]})"),
                     {{"path", encode_component(allowed)}, {"content-type", "application/json"}}),
            "Expected file contents.");
  const std::string other = dir_ / "other.pdf";
  // A path that is not allowed is quoted in full, and nothing in the folder changes.
  EXPECT_EQ(save_error(other, "x"), quoted(other) + " was not opened or chosen by the user.");
  EXPECT_EQ(read_file(allowed), "old");
  EXPECT_EQ(folder_entries(dir_.path()), std::vector<std::string>{"a.pdf"});
}

TEST_F(SaveFile, SavingThroughALinkUpdatesTheLinkedFile) {
  const std::string real = dir_ / "real.pdf";
  const std::string link = dir_ / "link.pdf";
  write_file(real, "old");
  std::filesystem::create_symlink(real, link);
  // The link itself is allowed; the save writes through to the real file and leaves the link a
  // link.
  state_.opened_files.insert(link);
  save(link, "new");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_file(real), "new");
}

TEST_F(SaveFile, LinkSwappedInAfterDesignationIsRefused) {
  const std::string path = dir_ / "doc.pdf";
  const std::string victim = dir_ / "victim.txt";
  write_file(path, "doc");
  write_file(victim, "keep me");
  state_.opened_files.insert(path);
  std::filesystem::remove(path);
  // The allowed name now points at another file, and the save refuses it as not allowed, leaving
  // that file's bytes alone.
  std::filesystem::create_symlink(victim, path);
  EXPECT_EQ(save_error(path, "evil"), quoted(path) + " was not opened or chosen by the user.");
  EXPECT_EQ(read_file(victim), "keep me");
}

TEST(SaveErrors, BusyAndReadOnlyCodes) {
  // Only these permission, busy and read-only codes count; the missing-file, space, folder,
  // cross-device and I/O codes below do not.
  for (const int err : {EACCES, EPERM, EBUSY, ETXTBSY, EROFS}) {
    EXPECT_TRUE(commands::save::is_busy_or_read_only(err)) << err;
  }
  for (const int err : {ENOENT, ENOSPC, EISDIR, EXDEV, EIO}) {
    EXPECT_FALSE(commands::save::is_busy_or_read_only(err)) << err;
  }
}

TEST(SaveDialogAnswer, FixesTheExtensionAndAllowsThePath) {
  commands::open_file::OpenedFiles opened;
  // Fails the test if called, since none of these targets exist.
  const auto never_asked = [](const std::string& path) {
    ADD_FAILURE() << "asked about " << path;
    return false;
  };
  EXPECT_EQ(commands::save::accept_chosen_target(opened, "/d/Report", never_asked),
            "/d/Report.pdf");
  // Only the corrected name enters the allowlist, not the name typed.
  EXPECT_TRUE(opened.contains("/d/Report.pdf"));
  EXPECT_FALSE(opened.contains("/d/Report"));
  // No choice gives nullopt, and so does a name that is not UTF-8, which adds nothing to the
  // allowlist.
  EXPECT_EQ(commands::save::accept_chosen_target(opened, std::nullopt, never_asked), std::nullopt);
  EXPECT_EQ(commands::save::accept_chosen_target(opened, "/d/bad\xff", never_asked), std::nullopt);
  EXPECT_FALSE(opened.contains("/d/bad\xff.pdf"));
}

// The dialog asked about the name typed ("notes"); the name written ("notes.pdf") is asked about
// when it exists, and a refusal writes nothing.
TEST(SaveDialogAnswer, AsksBeforeReplacingTheNameActuallyWritten) {
  TempDir dir;
  write_file(dir / "notes.pdf", "keep");
  write_file(dir / "typed.pdf", "asked by the dialog");
  std::vector<std::string> asked;
  bool answer = false;
  const auto confirm = [&](const std::string& path) {
    asked.push_back(path);
    return answer;
  };
  commands::open_file::OpenedFiles opened;
  const std::string notes = (dir / "notes.pdf").string();
  // notes.pdf exists and the answer is no, so nothing is returned or allowed; the question names
  // the corrected full path.
  EXPECT_EQ(commands::save::accept_chosen_target(opened, (dir / "notes").string(), confirm),
            std::nullopt);
  EXPECT_EQ(asked, std::vector<std::string>{notes});
  EXPECT_FALSE(opened.contains(notes));

  answer = true;
  EXPECT_EQ(commands::save::accept_chosen_target(opened, (dir / "notes").string(), confirm), notes);
  EXPECT_TRUE(opened.contains(notes));
  // Names the dialog itself showed, and new names, are not asked about again.
  asked.clear();
  // typed.pdf already had the extension, so the dialog showed that name, and fresh.pdf does not
  // exist: neither is asked about.
  EXPECT_TRUE(commands::save::accept_chosen_target(opened, (dir / "typed.pdf").string(), confirm));
  EXPECT_TRUE(commands::save::accept_chosen_target(opened, (dir / "fresh").string(), confirm));
  EXPECT_TRUE(asked.empty());
}

// Saving a file of another owner: the group is kept on its own where the saver belongs to it, and
// set-user-ID / set-group-ID bits do not pass to a file that now belongs to the saver. Run as an
// unprivileged user in a child process, which needs root to set up.
TEST(SaveOwnership, GroupKeptAndSetIdBitsDroppedWhenTheOwnerChanges) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to prepare another user's file";
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  constexpr uid_t kSaver = 65534;
  constexpr gid_t kSaverGroup = 65534;
  // A supplementary group the child joins but whose file it does not own.
  constexpr gid_t kSharedGroup = 54321;
  struct Case {
    gid_t file_group;
    mode_t mode;
    gid_t expected_group;
    mode_t expected_mode;
  };
  // Each case gives the file's group and mode before the save and what the saver's replacement
  // must have: 06775 loses its set-id bits, 02770 in the saver's own group loses its set-group-ID
  // bit, 0664 stays.
  const Case cases[] = {
      {kSharedGroup, 06775, kSharedGroup, 0775},  // group kept alone, set-id bits dropped
      {kSaverGroup, 02770, kSaverGroup, 0770},
      {kSharedGroup, 0664, kSharedGroup, 0664},
  };
  for (const Case& c : cases) {
    const std::filesystem::path target = dir / "shared.pdf";
    write_file(target, "old");
    // Owned by root, so the save in the child changes the owner.
    ASSERT_EQ(::chown(target.c_str(), 0, c.file_group), 0);
    ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const gid_t groups[] = {kSharedGroup};
      // Exit code 3 means the drop of privileges failed, 1 that the save threw, 0 success; _exit
      // skips the test framework's exit handlers in the child.
      if (::setgroups(1, groups) != 0 || ::setgid(kSaverGroup) != 0 || ::setuid(kSaver) != 0) {
        ::_exit(3);
      }
      try {
        commands::save::replace_file(target, "shared.pdf", bytes_of("new"));
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(read_file(target), "new");
    // The replacement belongs to the saver, not to root.
    EXPECT_EQ(info.st_uid, kSaver);
    EXPECT_EQ(info.st_gid, c.expected_group) << std::oct << c.mode;
    EXPECT_EQ(info.st_mode & 07777, c.expected_mode) << std::oct << c.mode;
    std::filesystem::remove(target);
  }
}

// The size of the temporary file `child` writes in `folder` once it holds at least `bytes`
// bytes, seen among the child's open files; nothing when the child ended first.
std::optional<std::uint64_t> wait_for_temporary(pid_t child, const std::filesystem::path& folder,
                                                std::uint64_t bytes) {
  // Each entry of the child's fd folder is a link to a file it holds open.
  const std::filesystem::path open_files = "/proc/" + std::to_string(child) + "/fd";
  // The trailing slash keeps a sibling folder sharing the prefix from matching.
  const std::string inside = folder.string() + "/";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code list_error;
    bool any_open = false;
    for (const auto& entry : std::filesystem::directory_iterator(open_files, list_error)) {
      any_open = true;
      std::error_code link_error;
      const std::string opened = std::filesystem::read_symlink(entry.path(), link_error).string();
      // rfind(inside, 0) == 0 is a prefix test: only files inside the folder count.
      if (link_error || opened.rfind(inside, 0) != 0) continue;
      struct stat info {};
      // stat on the fd link reaches the open file itself, so its current size is seen while the
      // child is still writing.
      if (::stat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
      if (static_cast<std::uint64_t>(info.st_size) >= bytes) {
        return static_cast<std::uint64_t>(info.st_size);
      }
    }
    // A finished child stays a zombie until it is reaped, with no open files left.
    if (list_error || !any_open) return std::nullopt;
    // Polls without sleeping, bounded by the 60-second deadline.
    std::this_thread::yield();
  }
  ADD_FAILURE() << "the save neither wrote its temporary file nor ended";
  return std::nullopt;
}

// A save killed at any point of its write leaves the target holding the old bytes or the new
// ones, never a mixture; a temporary file it leaves is ours, and the next save removes it once
// it is stale.
TEST(SaveCrash, TargetIsAlwaysWholeAfterAKill) {
  TempDir dir;
  const std::filesystem::path target = dir / "big.pdf";
  const std::string old_bytes(4 * 1048576, 'o');
  // Different sizes, 4 MiB against 5 MiB, so a mixture would also show in the length reported on
  // failure.
  const std::string new_bytes(5 * 1048576, 'n');
  // A fixed seed makes the kill points repeat from run to run.
  std::mt19937 random(12345);
  int killed_mid_write = 0;

  for (int round = 0; round < 24; ++round) {
    write_file(target, old_bytes);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        commands::save::replace_file(target, "big.pdf", Bytes(new_bytes.begin(), new_bytes.end()));
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    // Every fourth round waits for the whole content, to land in the flush and the rename.
    const std::uint64_t threshold = round % 4 == 3 ? new_bytes.size() : random() % new_bytes.size();
    const std::optional<std::uint64_t> seen = wait_for_temporary(child, dir.path(), threshold);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that finished before the kill must have saved without error.
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
    }
    // Counts rounds killed while the temporary file was still short of the full content.
    if (WIFSIGNALED(status) && seen && *seen < new_bytes.size()) ++killed_mid_write;

    const std::string now = read_file(target);
    // After any kill the target holds exactly the old 4 MiB or the new 5 MiB.
    ASSERT_TRUE(now == old_bytes || now == new_bytes) << "round " << round << ": " << now.size();
    for (const std::string& name : folder_entries(dir.path())) {
      if (name == "big.pdf") continue;
      ASSERT_TRUE(std::regex_match(name, kTemporaryName)) << name;
      const timespec hour_ago{::time(nullptr) - 3600, 0};
      const timespec times[2] = {hour_ago, hour_ago};
      // Dates each leftover an hour back so the next save treats it as stale.
      ASSERT_EQ(::utimensat(AT_FDCWD, (dir / name).c_str(), times, 0), 0);
    }
    commands::save::replace_file(target, "big.pdf", bytes_of("next"));
    // The next save removes stale leftovers, leaving only the target.
    ASSERT_EQ(folder_entries(dir.path()), std::vector<std::string>{"big.pdf"}) << round;
  }
  // At least one kill landed mid-write, so the partial-write case was really tested.
  EXPECT_GT(killed_mid_write, 0);
}

}  // namespace
}  // namespace korvia::testing

// stat_file, read_file_range, take_pending_files and the allowlist, on real files.

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "command_fixture.hpp"
#include "commands/open_file/open_dialog.hpp"

namespace korvia::testing {
namespace {

// The digest part expected in the key of a zero-byte file. A key is the digest, a dash and the
// size.
constexpr char kEmptySha256[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// Hex SHA-256 of the whole input, computed with GLib. The string is copied before the checksum is
// freed, because g_checksum_get_string returns memory the checksum owns.
std::string sha256_hex(const std::string& data) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(data.data()),
                    static_cast<gssize>(data.size()));
  std::string hex = g_checksum_get_string(checksum);
  g_checksum_free(checksum);
  return hex;
}

// Deterministic content: the same seed always gives the same bytes, and each generator output is
// cut to its low byte.
std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

class FileAccess : public CommandTest {};

TEST_F(FileAccess, StatDescribesAnEmptyFile) {
  const std::string path = dir_ / "empty.pdf";
  write_file(path, "");
  // stat_file answers only for paths in opened_files, so each test lists its file first.
  state_.opened_files.insert(path);
  EXPECT_EQ(call_json("stat_file", {{"path", path}}),
            (nlohmann::json{{"path", path},
                            {"name", "empty.pdf"},
                            {"size", 0},
                            {"key", std::string(kEmptySha256) + "-0"}}));
}

TEST_F(FileAccess, KeyHashesOnlyTheFirstMebibyte) {
  const std::string path = dir_ / "big.pdf";
  // 3 MiB of random bytes. The key covers only the first 1048576 of them plus the full length,
  // 3145728.
  std::string bytes = random_bytes(3 * 1048576, 7);
  write_file(path, bytes);
  state_.opened_files.insert(path);
  const std::string expected = sha256_hex(bytes.substr(0, 1048576)) + "-3145728";
  EXPECT_EQ(call_json("stat_file", {{"path", path}})["key"], expected);

  // Flips bits at offset 2097152, which lies outside the hashed part, so the key must not change.
  bytes[2 * 1048576] ^= 0x55;  // after the first MiB: same key
  write_file(path, bytes);
  EXPECT_EQ(call_json("stat_file", {{"path", path}})["key"], expected);

  // One more byte makes the length 3145729 and so a new key, though the hashed first MiB is
  // unchanged.
  bytes.push_back('x');  // another length: another key
  write_file(path, bytes);
  EXPECT_EQ(call_json("stat_file", {{"path", path}})["key"],
            sha256_hex(bytes.substr(0, 1048576)) + "-3145729");
}

TEST_F(FileAccess, StatFailures) {
  const std::string folder = dir_ / "folder.pdf";
  std::filesystem::create_directory(folder);
  const std::string missing = dir_ / "missing.pdf";
  const std::string never = dir_ / "never.pdf";
  write_file(never, "%PDF");
  // folder and missing are listed but never is not. The first two fail on the file itself, and the
  // third fails on the allowlist.
  state_.opened_files.insert_all({folder, missing});

  EXPECT_EQ(error_of("stat_file", {{"path", folder}}), quoted(folder) + " is not a file.");
  // The message carries the operating system's error text and number.
  EXPECT_EQ(error_of("stat_file", {{"path", missing}}),
            "Cannot open " + quoted(missing) + ": No such file or directory (os error 2)");
  EXPECT_EQ(error_of("stat_file", {{"path", never}}),
            quoted(never) + " was not opened by the user.");
  // read_file_range refuses an unlisted path without naming it, unlike stat_file.
  EXPECT_EQ(error_of("read_file_range", {{"path", never}, {"offset", 0}, {"length", 4}}),
            "File was not opened by the user.");
}

TEST_F(FileAccess, AllowlistAcceptsOnlyTheSameComponents) {
  std::filesystem::create_directory(dir_ / "Docs");
  const std::string path = dir_ / "Docs" / "a.pdf";
  write_file(path, "%PDF-1.7 body");
  state_.opened_files.insert(path);

  // The same path with each slash turned into a backslash, which here names a different file.
  std::string backslashed = path;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  // A doubled slash and a "." component still match the listed path, and the answer echoes the
  // spelling that was sent.
  const std::string accepted[] = {path, (dir_ / "Docs//./a.pdf").string()};
  for (const std::string& spelling : accepted) {
    EXPECT_EQ(call_json("stat_file", {{"path", spelling}})["path"], spelling);
    EXPECT_EQ(std::get<Bytes>(
                  call("read_file_range", {{"path", spelling}, {"offset", 0}, {"length", 4}})),
              Bytes({'%', 'P', 'D', 'F'}));
  }
  // A changed case, backslashes, a ".." detour and a relative path are all refused. Matching is by
  // the same components, not by resolving where a path leads.
  const std::string refused[] = {(dir_ / "docs" / "a.pdf").string(), backslashed,
                                 (dir_ / "Docs" / ".." / "Docs" / "a.pdf").string(),
                                 std::filesystem::relative(path).string()};
  for (const std::string& spelling : refused) {
    EXPECT_EQ(error_of("stat_file", {{"path", spelling}}),
              quoted(spelling) + " was not opened by the user.");
  }
  // A NUL would end the path at the system call, opening the designated file under another text.
  EXPECT_THROW(call("read_file_range",
                    {{"path", path + std::string(1, '\0') + "x"}, {"offset", 0}, {"length", 1}}),
               HostError);
}

// On this platform "\" is an ordinary character of a name: "d\a.pdf" beside the folder "d" is
// another file, which the choice of "d/a.pdf" does not allow, and the other way round.
TEST_F(FileAccess, BackslashIsPartOfTheName) {
  std::filesystem::create_directory(dir_ / "d");
  const std::string in_folder = dir_ / "d" / "a.pdf";
  const std::string backslashed = (dir_ / "d\\a.pdf").string();
  write_file(in_folder, "chosen");
  write_file(backslashed, "named with a backslash");
  // Only the file inside the folder is listed, so the backslashed name is refused.
  state_.opened_files.insert(in_folder);
  EXPECT_EQ(error_of("read_file_range", {{"path", backslashed}, {"offset", 0}, {"length", 10}}),
            "File was not opened by the user.");

  state_.opened_files.insert(backslashed);
  const nlohmann::json description = call_json("stat_file", {{"path", backslashed}});
  // The name is the whole final component, backslash included. Sizes 22 and 6 are the lengths of
  // the two contents.
  EXPECT_EQ(description["name"], "d\\a.pdf");
  EXPECT_EQ(description["size"], 22);
  EXPECT_EQ(call_json("stat_file", {{"path", in_folder}})["size"], 6);
}

TEST_F(FileAccess, LinkSwappedInAfterDesignationIsRefused) {
  const std::string path = dir_ / "doc.pdf";
  const std::string secret = dir_ / "secret.txt";
  write_file(path, "document");
  write_file(secret, "secret");
  state_.opened_files.insert(path);
  // The listed file is replaced by a link after it was listed. The path text is unchanged, yet
  // both commands must refuse it.
  std::filesystem::remove(path);
  std::filesystem::create_symlink(secret, path);

  EXPECT_EQ(error_of("stat_file", {{"path", path}}), quoted(path) + " was not opened by the user.");
  EXPECT_EQ(error_of("read_file_range", {{"path", path}, {"offset", 0}, {"length", 6}}),
            "File was not opened by the user.");
}

TEST_F(FileAccess, LinkDesignatedAsSuchIsFollowed) {
  const std::string real = dir_ / "real.pdf";
  const std::string link = dir_ / "link.pdf";
  write_file(real, "linked");
  std::filesystem::create_symlink(real, link);
  // The link itself was listed, so it is followed: the size is the target's 6 bytes, while the
  // name stays the link's.
  state_.opened_files.insert(link);
  const nlohmann::json description = call_json("stat_file", {{"path", link}});
  EXPECT_EQ(description["name"], "link.pdf");
  EXPECT_EQ(description["size"], 6);
}

TEST_F(FileAccess, ReadRanges) {
  const std::string path = dir_ / "r.pdf";
  const std::string head = random_bytes(4096, 3);
  write_file(path, head);
  // resize_file extends the file to 70 MiB without writing to it, so only the first 4096 bytes
  // hold data.
  const std::uint64_t size = 70 * 1048576;  // sparse beyond the head
  std::filesystem::resize_file(path, size);
  state_.opened_files.insert(path);
  const auto read = [&](std::uint64_t offset, std::uint64_t length) {
    return std::get<Bytes>(
        call("read_file_range", {{"path", path}, {"offset", offset}, {"length", length}}));
  };
  const Bytes middle = read(1000, 10);
  EXPECT_EQ(std::string(middle.begin(), middle.end()), head.substr(1000, 10));
  // A request for 100000000 bytes is capped at 67108864 bytes (64 MiB).
  EXPECT_EQ(read(0, 100000000).size(), 67108864u);
  // A range running past the end is cut to the bytes left, 5 here.
  EXPECT_EQ(read(size - 5, 100).size(), 5u);
  // Offsets at or past the end answer empty rather than failing. This includes 2^63 and the
  // largest uint64, where the offset plus the length exceeds the type's range.
  EXPECT_TRUE(read(size, 10).empty());
  EXPECT_TRUE(read(std::uint64_t{1} << 63, 10).empty());
  EXPECT_TRUE(read(~std::uint64_t{0}, 10).empty());
  // A zero length answers empty too.
  EXPECT_TRUE(read(0, 0).empty());

  std::filesystem::remove(path);
  // For a listed file that has been removed, the message is the OS error alone, with no path.
  EXPECT_EQ(error_of("read_file_range", {{"path", path}, {"offset", 0}, {"length", 1}}),
            "No such file or directory (os error 2)");
}

TEST_F(FileAccess, ReadArgumentsAreCheckedBeforeTheHandler) {
  const std::string path = dir_ / "r.pdf";
  write_file(path, "abc");
  state_.opened_files.insert(path);
  // These only check that some error text comes back; the exact wording is checked in the command
  // table tests.
  EXPECT_FALSE(
      error_of("read_file_range", {{"path", path}, {"offset", -1}, {"length", 1}}).empty());
  EXPECT_FALSE(error_of("read_file_range", {{"Path", path}, {"offset", 0}, {"length", 1}}).empty());
  EXPECT_FALSE(error_of("stat_file", {{"path", 5}}).empty());
}

TEST_F(FileAccess, PendingFilesAreTakenOnce) {
  // replace sets the pending list. The first take answers it and empties it, and the second take
  // finds nothing.
  state_.pending_files.replace({"/a/one.pdf", "/a/two.pdf"});
  EXPECT_EQ(call_json("take_pending_files"), nlohmann::json({"/a/one.pdf", "/a/two.pdf"}));
  EXPECT_EQ(call_json("take_pending_files"), nlohmann::json::array());
}

TEST_F(FileAccess, LaterLaunchPathsWaitInPendingFilesUntilTheUiTakesThem) {
  state_.pending_files.replace({"/a/one.pdf"});
  // Before the first take, new launch paths are appended after the existing ones and the call
  // answers true.
  EXPECT_TRUE(state_.pending_files.append_if_not_taken({"/b/two.pdf", "/b/three.pdf"}));
  EXPECT_EQ(call_json("take_pending_files"),
            nlohmann::json({"/a/one.pdf", "/b/two.pdf", "/b/three.pdf"}));
  // Once taken, the UI listens for events: later paths are no longer kept here.
  EXPECT_FALSE(state_.pending_files.append_if_not_taken({"/c/four.pdf"}));
  // The path refused after the take was not kept either.
  EXPECT_EQ(call_json("take_pending_files"), nlohmann::json::array());
}

TEST_F(FileAccess, OpenDialogKeepsOnlyPdfPicks) {
  // Kept: names ending in .pdf in any letter case. Refused: another extension, a name that is only
  // ".pdf", and a name with a byte that is not valid UTF-8.
  const std::vector<std::string> picked = {"/d/A.PDF", "/d/notes.txt", "/d/b.pdf", "/d/.pdf",
                                           "/d/bad\xff.pdf"};
  // Accepted picks are answered in pick order and added to opened_files.
  EXPECT_EQ(commands::open_file::accept_picked_files(state_.opened_files, picked),
            (std::vector<std::string>{"/d/A.PDF", "/d/b.pdf"}));
  EXPECT_TRUE(state_.opened_files.contains("/d/A.PDF"));
  EXPECT_TRUE(state_.opened_files.contains("/d/b.pdf"));
  EXPECT_FALSE(state_.opened_files.contains("/d/notes.txt"));
  // An empty pick list answers an empty list.
  EXPECT_TRUE(commands::open_file::accept_picked_files(state_.opened_files, {}).empty());
}

}  // namespace
}  // namespace korvia::testing

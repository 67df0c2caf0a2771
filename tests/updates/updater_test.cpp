// update_check and update_install against a local HTTPS server, with releases signed by Debian's
// minisign and a program tree in a temporary folder.

#include "commands/updates/updater.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "channel_driver.hpp"
#include "commands/updates/commands.hpp"
#include "commands/updates/https_fetch.hpp"
#include "commands/updates/release_manifest.hpp"
#include "commands/updates/update_error.hpp"
#include "https_test_server.hpp"
#include "minisign_tool.hpp"

namespace korvia::testing {
namespace {

namespace fs = std::filesystem;
using namespace commands::updates;

// Both programs start with the ELF magic bytes, so they can stand as the program inside an
// archive; a shell script in the same place is refused in FailedInstallLeavesTheOldProgram.
const std::string kOldProgram = std::string(
    "\x7f"
    "ELF old program");
const std::string kNewProgram = std::string(
    "\x7f"
    "ELF new program");

// Each test gets a fresh temporary folder holding two minisign keys, a local HTTPS server, an
// installed old program and a published 1.2.0 release signed by key_. pending_ is shared by every
// Updater the fixture builds, so a check by one Updater is seen by the install of the next.
class Updates : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips rather than fails when minisign could not make both keys, because every release here
    // must be signed with it.
    if (!key_.generated() || !other_key_.generated()) GTEST_SKIP() << "minisign is missing";
    ASSERT_TRUE(server_.running()) << "the test HTTPS server did not start";
    fs::create_directories(program_dir_);
    install_program(program_dir_, kOldProgram);
    // The archive has one top folder, korvia-viewer, holding the program and a notices file; after
    // an install both are found directly in program_dir_.
    release_ = make_release("good", {{"korvia-viewer/korvia-viewer", kNewProgram},
                                     {"korvia-viewer/THIRD_PARTY_NOTICES.txt", "notices"}});
    // The signature covers good.tar.gz, the file that make_release left on disk, so it matches
    // release_ byte for byte.
    publish("1.2.0", release_, key_.sign(dir_ / "good.tar.gz"));
  }

  // Gives the program mode 0755; the install test later checks that the replacing program is
  // executable too.
  static void install_program(const fs::path& dir, const std::string& program) {
    write_file(dir / "korvia-viewer", program);
    fs::permissions(dir / "korvia-viewer", fs::perms::owner_all | fs::perms::group_read |
                                               fs::perms::group_exec | fs::perms::others_read |
                                               fs::perms::others_exec);
  }

  // A release archive with the given files (paths inside the archive), made by tar.
  std::string make_release(const std::string& name,
                           const std::vector<std::pair<std::string, std::string>>& files) {
    const auto root = dir_ / ("tree-" + name);
    for (const auto& [path, content] : files) {
      fs::create_directories((root / path).parent_path());
      // Only an entry named korvia-viewer gets execute bits, so tar stores it with the mode of a
      // program.
      if (path.ends_with("/korvia-viewer")) {
        install_program((root / path).parent_path(), content);
      } else {
        write_file(root / path, content);
      }
    }
    const auto archive = dir_ / (name + ".tar.gz");
    // Passing -C root and . archives the tree relative to root, so each path in the archive starts
    // inside the tree rather than at an absolute location.
    EXPECT_TRUE(run_program({"tar", "-czf", archive.string(), "-C", root.string(), "."}));
    return read_file(archive);
  }

  // Replaces both served files at once. The manifest lists only current_platform(), points at the
  // served artifact and carries the signature file base64-encoded, so one call republishes a whole
  // release.
  void publish(const std::string& version, const std::string& artifact,
               const std::string& signature) {
    server_.serve_file("/korvia-viewer.tar.gz", artifact);
    server_.serve_file("/latest.json",
                       R"({"version": ")" + version +
                           R"(", "notes": "Notes", "pub_date": "2026-12-01",
        "platforms": {")" + std::string(current_platform()) +
                           R"(": {"url": ")" + server_.url("/korvia-viewer.tar.gz") +
                           R"(", "signature": ")" + base64_of(signature) + R"("}}})");
  }

  // Running 1.0.0 makes the published 1.2.0 newer. The key is the whole minisign public-key file,
  // base64-encoded.
  UpdateSettings settings() const {
    UpdateSettings s;
    s.manifest_url = server_.url("/latest.json");
    s.public_key = base64_of(key_.public_key_file());
    s.running_version = "1.0.0";
    s.program_dir = program_dir_;
    return s;
  }

  // Every download goes through an HttpsFetcher that accepts the test server's certificate. The
  // same pending_ is handed to each Updater, and the tests rely on a check by one being
  // installable by another.
  Updater updater(UpdateSettings s) {
    return Updater(
        std::move(s),
        [this](const std::string& url, std::uint64_t max) {
          return HttpsFetcher(server_.trust()).fetch(url, max);
        },
        pending_);
  }
  Updater updater() { return updater(settings()); }

  // Takes the Updater as an rvalue so a temporary from updater() can be passed. Returns the
  // UpdateError message, or an empty string when the check succeeds.
  std::string check_error(Updater&& u) {
    try {
      u.check();
      return {};
    } catch (const UpdateError& e) {
      return e.what();
    }
  }

  // Declared first because members are built in declaration order: the folder must exist before
  // the keys, server and paths inside it, and it is destroyed after them.
  TempDir dir_;
  MinisignKey key_{dir_ / "key"};
  MinisignKey other_key_{dir_ / "other-key"};
  HttpsTestServer server_{dir_.path()};
  fs::path program_dir_ = dir_ / "opt" / "korvia-viewer";
  std::string release_;
  PendingUpdate pending_;
};

TEST_F(Updates, BlankKeyIsDisabledWithoutAskingTheServer) {
  // Both an empty key and a key of white space only count as blank.
  for (const std::string key : {"", " \n\t"}) {
    auto s = settings();
    s.public_key = key;
    EXPECT_EQ(updater(s).check().status, CheckStatus::Disabled);
  }
  // No manifest request at all shows that the blank-key test comes before any network use.
  EXPECT_EQ(server_.requests("/latest.json"), 0);
}

TEST_F(Updates, ProgramTheUserCannotReplaceIsDisabled) {
  // Root ignores folder permissions, so a read-only parent would not stop it.
  if (::geteuid() == 0) GTEST_SKIP() << "root can write anywhere";
  // Removes write access from the folder holding program_dir_; an install works in that folder,
  // beside the program.
  fs::permissions(program_dir_.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(updater().check().status, CheckStatus::Disabled);
  // Gives write access back so the temporary tree can be removed afterwards.
  fs::permissions(program_dir_.parent_path(), fs::perms::owner_all);
}

TEST_F(Updates, SameOrOlderReleaseIsUpToDate) {
  for (const char* running : {"1.2.0", "1.3.0"}) {
    auto s = settings();
    s.running_version = running;
    EXPECT_EQ(updater(s).check().status, CheckStatus::UpToDate) << running;
  }
  // Being up to date is decided from the manifest alone: the artifact is never fetched and nothing
  // becomes pending.
  EXPECT_EQ(server_.requests("/korvia-viewer.tar.gz"), 0);
  EXPECT_FALSE(pending_.version());
}

TEST_F(Updates, NewerReleaseIsDownloadedVerifiedAndInstalled) {
  // The check downloads and verifies the artifact and records its version in pending_, but leaves
  // the installed program alone.
  const auto result = updater().check();
  EXPECT_EQ(result.status, CheckStatus::Ready);
  EXPECT_EQ(result.version, "1.2.0");
  EXPECT_EQ(pending_.version(), "1.2.0");
  EXPECT_EQ(read_file(program_dir_ / "korvia-viewer"), kOldProgram) << "checking installs nothing";

  // A folder left by an install that was killed half-way is cleared by the next one.
  fs::create_directories(program_dir_.parent_path() / ".korvia-viewer-update-1" / "tree");

  // The install clears the folder left over from the killed install, replaces the program folder
  // from the pending archive and returns the new program's path. Afterwards the parent holds only
  // korvia-viewer, so no working folders remain, and pending_ is empty.
  const auto program = updater().install();
  EXPECT_EQ(program, program_dir_ / "korvia-viewer");
  EXPECT_EQ(read_file(program), kNewProgram);
  EXPECT_EQ(read_file(program_dir_ / "THIRD_PARTY_NOTICES.txt"), "notices");
  EXPECT_EQ(::access(program.c_str(), X_OK), 0);
  EXPECT_EQ(folder_entries(program_dir_.parent_path()), std::vector<std::string>{"korvia-viewer"});
  EXPECT_FALSE(pending_.version());

  // A second install finds nothing pending, because a successful install uses up the download.
  try {
    updater().install();
    ADD_FAILURE() << "installed twice";
  } catch (const UpdateError& e) {
    EXPECT_STREQ(e.what(), "No update has been downloaded.");
  }
}

TEST_F(Updates, FailedChecksKeepThePendingUpdateAndTheProgram) {
  // Every case starts with 1.2.0 pending. Each failing check must leave that pending update and
  // the old program exactly as they were.
  ASSERT_EQ(updater().check().status, CheckStatus::Ready);  // 1.2.0 is pending

  const auto good_signature = key_.sign(dir_ / "good.tar.gz");
  auto tampered = release_;
  // Flipping bit 0x20 of the middle byte changes the archive but keeps its length, so only the
  // signature comparison can catch it.
  tampered[tampered.size() / 2] ^= 0x20;
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::string error;
  };
  // The cases run in order against the same server, and each arrange step republishes only what it
  // needs. The manifest cases leave the artifact as the case before set it, which does not matter
  // because the manifest fails first.
  const std::vector<Case> cases = {
      {"tampered artifact", [&] { publish("1.3.0", tampered, good_signature); },
       "The update's signature does not match the downloaded file."},
      {"other key", [&] { publish("1.3.0", release_, other_key_.sign(dir_ / "good.tar.gz")); },
       "The update was signed with a different key."},
      {"truncated download",
       [&] {
         publish("1.3.0", release_, good_signature);
         // Content-Length promises the whole release, but only 100 bytes follow before the
         // connection closes; the fetcher reports both counts.
         server_.set_raw("/korvia-viewer.tar.gz",
                         "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(release_.size()) +
                             "\r\nConnection: close\r\n\r\n" + release_.substr(0, 100));
       },
       "The download ended early: 100 of " + std::to_string(release_.size()) + " bytes arrived."},
      {"artifact 404",
       [&] {
         publish("1.3.0", release_, good_signature);
         server_.set_raw("/korvia-viewer.tar.gz",
                         "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
       },
       "Download request failed with status: 404"},
      {"manifest 404",
       [&] {
         // The manifest request itself fails, which gives the same status message as an artifact
         // 404.
         server_.set_raw("/latest.json", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
       },
       "Download request failed with status: 404"},
      {"manifest not JSON", [&] { server_.serve_file("/latest.json", "<html>"); },
       "The update manifest is not valid JSON: "},
  };
  for (const auto& c : cases) {
    c.arrange();
    const auto error = check_error(updater());
    EXPECT_TRUE(!error.empty() && error.starts_with(c.error)) << c.name << ": " << error;
    EXPECT_EQ(pending_.version(), "1.2.0") << c.name;
    EXPECT_EQ(read_file(program_dir_ / "korvia-viewer"), kOldProgram) << c.name;
  }
}

TEST_F(Updates, DownloadsAreCappedAndOnlyTrustedHttps) {
  auto small = settings();
  small.max_download_bytes = 64;
  // A 64-byte cap is smaller than the manifest, so the very first download already fails with the
  // limit message.
  EXPECT_EQ(check_error(updater(small)), "The download is larger than the limit of 1 MB.");

  // Without the test's certificate authority, the server's certificate is refused.
  EXPECT_THROW(HttpsFetcher().fetch(server_.url("/latest.json"), 1024), UpdateError);
  // A plain http address is refused even with the test certificate authority accepted.
  EXPECT_THROW(HttpsFetcher(server_.trust()).fetch("http://127.0.0.1:1/latest.json", 1024),
               UpdateError);
  // None of the failed fetches left anything pending.
  EXPECT_FALSE(pending_.version());
}

TEST_F(Updates, FailedInstallLeavesTheOldProgram) {
  struct Case {
    std::string name;
    std::string archive;
    std::string error;
  };
  // Every archive is properly signed, so the check succeeds and only the install finds the
  // problem. Two top folders, each holding a program, count as no program.
  const std::vector<Case> cases = {
      {"no program", make_release("empty", {{"korvia-viewer/README", "x"}}),
       "The update does not contain the program."},
      {"not a program", make_release("script", {{"korvia-viewer/korvia-viewer", "#!/bin/sh\n"}}),
       "The update does not contain the program."},
      {"two folders",
       make_release("two", {{"a/korvia-viewer", kNewProgram}, {"b/korvia-viewer", kNewProgram}}),
       "The update does not contain the program."},
      {"not an archive", std::string(4096, 'z'), "The update could not be unpacked"},
  };
  for (const auto& c : cases) {
    // Written to disk so minisign signs exactly these bytes.
    write_file(dir_ / "artifact", c.archive);
    publish("1.3.0", c.archive, key_.sign(dir_ / "artifact"));
    ASSERT_EQ(updater().check().status, CheckStatus::Ready) << c.name;
    try {
      updater().install();
      ADD_FAILURE() << c.name << " installed";
    } catch (const UpdateError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(c.error)) << c.name << ": " << e.what();
    }
    EXPECT_EQ(read_file(program_dir_ / "korvia-viewer"), kOldProgram) << c.name;
    EXPECT_EQ(folder_entries(program_dir_.parent_path()), std::vector<std::string>{"korvia-viewer"})
        << c.name;
    // A failed install empties pending_, while a failed check keeps the earlier pending update.
    EXPECT_FALSE(pending_.version()) << c.name;
  }
}

// The commands as the UI layer calls them, through the channel on the worker pool.
class UpdateCommands : public Updates {
 protected:
  // register_commands gets the settings, the test fetcher, a relaunch callback that only records
  // the program and the files to reopen, and a predicate that counts only paths under /opened/ as
  // files the user opened.
  void register_with(UpdateSettings s) {
    register_commands(table_, pending_,
                      {std::move(s),
                       [this](const std::string& url, std::uint64_t max) {
                         return HttpsFetcher(server_.trust()).fetch(url, max);
                       },
                       [this](const fs::path& program, const std::vector<std::string>& files) {
                         relaunched_.push_back(program);
                         reopened_ = files;
                       },
                       [](const std::string& path) { return path.starts_with("/opened/"); }});
  }
  nlohmann::json call(const std::string& name,
                      const nlohmann::json& args = nlohmann::json::object()) {
    // driver_ runs the command through the channel on the worker pool. A JSON result is expected,
    // so std::get throws if the reply holds any other alternative.
    return std::get<nlohmann::json>(driver_.call(table_, name, args));
  }
  // Returns the HostError message the command raised, or an empty string when it succeeded. The
  // tests below show UpdateError messages arriving here as HostError text.
  std::string error_of(const std::string& name,
                       const nlohmann::json& args = nlohmann::json::object()) {
    try {
      call(name, args);
    } catch (const HostError& e) {
      return e.what();
    }
    return {};
  }

  channel::CommandTable table_;
  ChannelDriver driver_{table_};
  std::vector<fs::path> relaunched_;
  std::vector<std::string> reopened_;
};

TEST_F(UpdateCommands, BlankKeyAnswersDisabled) {
  auto s = settings();
  s.public_key = "";
  register_with(s);
  // The disabled answer carries only the status, with no version key.
  EXPECT_EQ(call("update_check"), (nlohmann::json{{"status", "disabled"}}));
}

TEST_F(UpdateCommands, CheckInstallAndRelaunch) {
  register_with(settings());
  const nlohmann::json no_tabs{{"paths", nlohmann::json::array()}};
  // Installing before any check fails with the Updater's own message.
  EXPECT_EQ(error_of("update_install", no_tabs), "No update has been downloaded.");

  server_.set_raw("/korvia-viewer.tar.gz", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  // With the artifact answering 404 the check fails; republishing on the next line makes the
  // following check ready.
  EXPECT_EQ(error_of("update_check"), "Download request failed with status: 404");
  publish("1.2.0", release_, key_.sign(dir_ / "good.tar.gz"));
  EXPECT_EQ(call("update_check"), (nlohmann::json{{"status", "ready"}, {"version", "1.2.0"}}));
  EXPECT_TRUE(relaunched_.empty());

  // The tabs' files come back in the new program, whenever they were opened; a path the user
  // never opened is not handed on, and a file open twice is opened once.
  const nlohmann::json tabs{
      {"paths", {"/opened/b.pdf", "/etc/passwd.pdf", "/opened/a.pdf", "/opened/b.pdf"}}};
  // update_install answers null and calls the relaunch callback once with the new program. Paths
  // the predicate refuses are dropped, and a repeated path is dropped too, keeping first-seen
  // order.
  EXPECT_EQ(call("update_install", tabs), nlohmann::json(nullptr));
  EXPECT_EQ(relaunched_, std::vector<fs::path>{program_dir_ / "korvia-viewer"});
  EXPECT_EQ(reopened_, (std::vector<std::string>{"/opened/b.pdf", "/opened/a.pdf"}));
  EXPECT_EQ(read_file(program_dir_ / "korvia-viewer"), kNewProgram);

  auto current = settings();
  current.running_version = "1.2.0";
  // Replaces the table so the commands can be registered again, now with the settings of a running
  // 1.2.0.
  table_ = channel::CommandTable();
  register_with(current);
  EXPECT_EQ(call("update_check"), (nlohmann::json{{"status", "upToDate"}}));
}

}  // namespace
}  // namespace korvia::testing

/*
 * Drives the platform commands through a command table and a channel driver, with each outside
 * service supplied as a lambda over the fixture's state. build() registers the commands against
 * services whose openers either record each URI or path in opened_ or throw, and a test may call
 * it again to switch that choice. call() sends a command with an empty object and expects JSON
 * back, while error_of() turns a HostError into its message. A last test checks that the notices
 * file in the source tree names each bundled component.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "channel_driver.hpp"
#include "platform/commands.hpp"

namespace korvia::platform {
namespace {

namespace fs = std::filesystem;

class PlatformCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries the run's random seed and the test's name, so tests do not share a
    // folder. Any leftover from an earlier run is removed first.
    dir_ = fs::temp_directory_path() /
           ("korvia-platform-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void build(bool opener_fails) {
    PlatformServices services;
    services.version = "0.1.0";
    services.feedback_address = "team@example.org";
    services.system_description = [] { return "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0)"; };
    services.executable_dir = [this] { return dir_; };
    // The backdrop value is read at call time, so a test can change backdrop_ after build and see
    // the result.
    services.backdrop = [this] { return backdrop_; };
    services.open_uri = [this, opener_fails](const std::string& uri) {
      if (opener_fails)
        throw std::runtime_error("No application is registered as handling this file");
      opened_.push_back(uri);
    };
    services.open_file = [this, opener_fails](const fs::path& path) {
      if (opener_fails)
        throw std::runtime_error("No application is registered as handling this file");
      opened_.push_back(path.string());
    };
    // The driver, built over the old table, is released before that table is replaced.
    driver_.reset();
    table_ = std::make_unique<channel::CommandTable>();
    register_commands(*table_, services);
    driver_ = std::make_unique<testing::ChannelDriver>(*table_);
  }

  nlohmann::json call(const std::string& name) {
    // std::get throws std::bad_variant_access if the driver answers with anything but JSON.
    return std::get<nlohmann::json>(driver_->call(*table_, name, nlohmann::json::object()));
  }

  std::string error_of(const std::string& name) {
    // Exceptions other than HostError propagate and fail the test, and a call that succeeds yields
    // the text "no error".
    try {
      call(name);
    } catch (const HostError& e) {
      return e.what();
    }
    return "no error";
  }

  fs::path dir_;
  std::vector<std::string> opened_;
  bool backdrop_ = false;
  std::unique_ptr<channel::CommandTable> table_;
  std::unique_ptr<testing::ChannelDriver> driver_;
};

TEST_F(PlatformCommandsTest, ReportsPlatformAndAppInfo) {
  build(false);
  EXPECT_EQ(call("platform_info"), (nlohmann::json{{"os", "linux"}, {"backdrop", false}}));
  backdrop_ = true;
  EXPECT_EQ(call("platform_info")["backdrop"], true);
  EXPECT_EQ(call("app_info"),
            (nlohmann::json{{"version", "0.1.0"},
                            {"os", "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0)"}}));
}

TEST_F(PlatformCommandsTest, SendFeedbackOpensTheMailtoUrl) {
  build(false);
  // The command returns null and opens exactly one URI. That URI is the mailto URL with the
  // configured address and encoded subject, and its body holds the version line followed by the
  // system description.
  EXPECT_TRUE(call("send_feedback").is_null());
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].rfind(
                "mailto:team@example.org?subject=Korvia%20Viewer%200.1.0%20feedback&body=", 0),
            0u);
  EXPECT_NE(opened_[0].find("Korvia%20Viewer%200.1.0%0D%0ADebian%20GNU%2FLinux%2012"),
            std::string::npos);

  // With a failing opener, the thrown message follows a fixed prefix in the reported error.
  build(true);
  EXPECT_EQ(error_of("send_feedback"),
            "Could not open your email app: No application is registered as handling this file");
}

TEST_F(PlatformCommandsTest, OpensTheNoticesBesideTheExecutable) {
  build(false);
  // While the file is absent from executable_dir, the command fails without calling the opener.
  EXPECT_EQ(error_of("open_third_party_notices"),
            "THIRD_PARTY_NOTICES.txt is missing from the installation.");
  EXPECT_TRUE(opened_.empty());

  std::ofstream(dir_ / "THIRD_PARTY_NOTICES.txt") << "notices\n";
  EXPECT_TRUE(call("open_third_party_notices").is_null());
  EXPECT_EQ(opened_, (std::vector<std::string>{(dir_ / "THIRD_PARTY_NOTICES.txt").string()}));

  build(true);
  EXPECT_EQ(
      error_of("open_third_party_notices"),
      "Could not open THIRD_PARTY_NOTICES.txt: No application is registered as handling this file");
}

TEST(NoticesFile, ListsEveryBundledComponent) {
  std::ifstream in(fs::path(KORVIA_SOURCE_DIR) / "THIRD_PARTY_NOTICES.txt");
  ASSERT_TRUE(in);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* component :
       {"GTK", "WebKitGTK", "GLib", "nlohmann-json", "libsodium", "libsecret", "React", "Radix UI",
        "PDF.js", "pdf-lib", "harfbuzzjs", "Noto Sans", "Amiri", "Great Vibes", "Caveat",
        "Aref Ruqaa", "SIL Open Font License"}) {
    // Each name is looked up as a plain substring of the whole file.
    EXPECT_NE(text.find(component), std::string::npos) << component;
  }
}

}  // namespace
}  // namespace korvia::platform

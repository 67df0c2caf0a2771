// The store commands through the channel: each store's commands run on the worker pool in order,
// and a slow keyring holds up neither the main loop nor the other stores.

#include <gtest/gtest.h>

#include <future>

#include "channel_driver.hpp"
#include "commands/open_file/opened_files.hpp"
#include "stores/setup.hpp"
#include "temp_dir.hpp"
#include "wipe_watch.hpp"

namespace korvia::stores {
namespace {

using testing::bytes_of;
using testing::ChannelDriver;
using testing::text_of;

class StoreCommands : public ::testing::Test {
 protected:
  StoreCommands() {
    // Only the first byte is 7, the others zero; a fixed key keeps the tests off the real keyring.
    const std::uint8_t key[32] = {7};
    platform::DataProtection fixed = platform::data_protection_with_key(key);
    // The protection waits for the test before encrypting, as a slow keyring would.
    platform::DataProtection slow{
        [this, protect = fixed.protect](std::span<const std::uint8_t> plain) {
          // Every encryption blocks until the test sets keyring_; decryption is not delayed, so
          // only changes that write data wait. keyring_open_ is declared before driver_ and is
          // built before this body runs.
          keyring_open_.wait();
          return protect(plain);
        },
        fixed.unprotect};
    // The same allowlist callbacks are given to the stores and to the command table; both read and
    // fill opened_.
    open_stores(stores_, dir_.path(), allowlist(), std::move(slow));
    register_commands(table_, stores_, allowlist());
    // A command that runs on the main loop, used to show that the loop still answers while a store
    // command is waiting.
    table_.add({"ping",
                channel::Runs::OnMain,
                channel::BodyKind::Json,
                {},
                [](const channel::Call&) -> channel::Answer { return "pong"; }});
  }

  // The first callback tells whether the user opened a path, the second records opened paths;
  // every Allowlist made here shares opened_.
  Allowlist allowlist() {
    return {[this](const std::string& path) { return opened_.contains(path); },
            [this](const std::vector<std::string>& paths) { opened_.insert_all(paths); }};
  }

  // Store commands take their arguments as a JSON body posted from the UI origin.
  static channel::Request post(const std::string& command, const nlohmann::json& args) {
    return ChannelDriver::post_request(command, bytes_of(args.dump()));
  }

  testing::TempDir dir_;
  commands::open_file::OpenedFiles opened_;
  Stores stores_;
  channel::CommandTable table_;
  std::promise<void> keyring_;
  std::shared_future<void> keyring_open_ = keyring_.get_future().share();
  ChannelDriver driver_{table_};
};

TEST_F(StoreCommands, RunOnTheWorkerPool) {
  // Every registered command except ping must run on the worker pool and carry an order key.
  for (const std::string& name : table_.names()) {
    if (name == "ping") continue;
    EXPECT_EQ(table_.find(name)->runs, channel::Runs::OnWorker) << name;
    EXPECT_TRUE(table_.find(name)->order_key) << name;
  }
}

TEST_F(StoreCommands, AWaitingKeyringHoldsUpNeitherTheMainLoopNorOtherStores) {
  // The add blocks in the slow protection until keyring_ is set.
  const auto adding = driver_.start(
      post("signatures_add", {{"name", "Me"}, {"art", {{"type", "text"}, {"text", "Me"}}}}));
  // The list of the same store waits behind the add, in order.
  const auto listing = driver_.start(post("signatures_list", nlohmann::json::object()));

  // While the add waits, a main-loop command and commands of two other stores still answer.
  EXPECT_EQ(text_of(driver_.send(post("ping", nlohmann::json::object()))), "\"pong\"");
  // recent_add only accepts a path the user opened, so the path is recorded first.
  opened_.insert("/d/a.pdf");
  EXPECT_EQ(driver_.send(post("recent_add", {{"path", "/d/a.pdf"}, {"name", "a.pdf"}})).status,
            200);
  EXPECT_EQ(driver_.send(post("position_get", {{"key", "k"}})).status, 200);
  // Neither signature command has answered yet: the add is still waiting on the keyring, and the
  // list is queued behind it.
  EXPECT_FALSE(adding->has_value());
  EXPECT_FALSE(listing->has_value());

  // Releasing the keyring lets the add finish; the list then runs and sees the new signature,
  // which shows it ran after the add.
  keyring_.set_value();
  EXPECT_EQ(driver_.wait(adding).status, 200);
  const nlohmann::json listed = nlohmann::json::parse(text_of(driver_.wait(listing)));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["name"], "Me");
}

TEST_F(StoreCommands, RecentAddAcceptsOnlyAllowedPaths) {
  // Released up front so that no encryption in this test blocks.
  keyring_.set_value();
  // "/d/b.pdf" was never placed in opened_, so the allowlist refuses it with status 400.
  const auto refused = driver_.send(post("recent_add", {{"path", "/d/b.pdf"}, {"name", "b"}}));
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(text_of(refused), "\u201c/d/b.pdf\u201d was not opened by the user.");
}

TEST_F(StoreCommands, SignatureRequestsAndAnswersAreZeroedOnceAnswered) {
  keyring_.set_value();
  // A long, distinct text, so that finding it in an answer shows the answer carries the signature
  // art.
  const std::string ink = "my-drawn-signature-" + std::string(100, 'z');
  const nlohmann::json add = {{"name", "Me"}, {"art", {{"type", "text"}, {"text", ink}}}};
  // Constructed before any signature command runs, so every wipe from here on is recorded.
  const testing::WipeWatch watch;

  const channel::Response added = driver_.send(post("signatures_add", add));
  ASSERT_EQ(added.status, 200);
  // saw checks that a wiped region started with this text, so the whole request body was zeroed
  // after use.
  EXPECT_TRUE(watch.saw(add.dump())) << "the request body";
  EXPECT_TRUE(watch.saw(text_of(added))) << "the answer text";
  const std::string id = nlohmann::json::parse(text_of(added))[0]["id"];
  // The remaining signature commands each return the list, which holds the art, so each answer
  // must also be zeroed.
  const std::pair<const char*, nlohmann::json> calls[] = {
      {"signatures_list", nlohmann::json::object()},
      {"signatures_rename", {{"id", id}, {"name", "Mine"}}},
      {"signatures_reorder", {{"ids", {id}}}},
  };
  for (const auto& [command, args] : calls) {
    const channel::Response response = driver_.send(post(command, args));
    ASSERT_EQ(response.status, 200) << command;
    const std::string answer = text_of(response);
    ASSERT_NE(answer.find(ink), std::string::npos) << command;
    EXPECT_TRUE(watch.saw(answer)) << command << ": the answer text";
  }
}

}  // namespace
}  // namespace korvia::stores

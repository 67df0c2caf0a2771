// Commands marked sensitive: what their requests and answers held is zeroed once the answer has
// been handed on, on the main thread and on the workers, refused calls included.

#include <gtest/gtest.h>

#include <string>

#include "channel/channel.hpp"
#include "channel_driver.hpp"
#include "wipe_watch.hpp"

namespace korvia::channel {
namespace {

using testing::bytes_of;
using testing::ChannelDriver;
using testing::WipeWatch;

// Long enough to live outside any string object, distinct enough to be found.
const std::string kMarker = "ink-of-my-signature-" + std::string(200, 'q');

class SensitiveCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto echo = [](const Call& call) -> Answer {
      return nlohmann::json{{"echo", call.args.at("art")}};
    };
    table_.add(sensitive(
        {"secret_on_main", Runs::OnMain, BodyKind::Json, {{"art", ArgType::Object}}, echo}));
    table_.add(sensitive(
        {"secret_on_worker", Runs::OnWorker, BodyKind::Json, {{"art", ArgType::Object}}, echo}));
    table_.add(sensitive(
        {"secret_bytes", Runs::OnWorker, BodyKind::Bytes, {}, [](const Call& call) -> Answer {
           return Bytes(call.body.rbegin(), call.body.rend());
         }}));
    table_.add({"plain", Runs::OnWorker, BodyKind::Json, {{"art", ArgType::Object}}, echo});
  }

  // Sends `body` and hands the answer on as the web view glue does; answers the status and the
  // bytes the view would have read.
  std::pair<int, std::string> send(const std::string& command, const std::string& body) {
    const auto slot = driver_.start(ChannelDriver::post_request(command, bytes_of(body)));
    driver_.wait(slot);
    Response response = std::move(**slot);
    slot->reset();
    const int status = response.status;
    const GBytesPtr handed = take_body(std::move(response));
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(handed.get(), &size));
    return {status, std::string(data == nullptr ? "" : data, size)};
  }

  CommandTable table_;
  ChannelDriver driver_{table_};
};

TEST_F(SensitiveCommands, RequestArgumentsAndAnswerAreZeroedOnceAnswered) {
  const std::string body = R"({"art":{"type":"text","text":")" + kMarker + R"("}})";
  const std::string answer = R"({"echo":{"text":")" + kMarker + R"(","type":"text"}})";
  struct Case {
    const char* command;
    std::string body;
    int status;
    std::string answer;
    // Where the answer text was zeroed: as serialised, and as handed on to the view.
    std::size_t answer_copies;
  };
  const Case cases[] = {
      {"secret_on_main", body, 200, answer, 2},
      {"secret_on_worker", body, 200, answer, 2},
      {"secret_bytes", kMarker, 200, std::string(kMarker.rbegin(), kMarker.rend()), 1},
      // Refused before the handler: the request still held the secret.
      {"secret_on_worker", R"({"art":")" + kMarker + R"("})", 400, "", 0},
      {"plain", body, 200, answer, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + std::string(" ") + std::to_string(c.status));
    std::pair<int, std::string> got;
    {
      const WipeWatch watch;
      got = send(c.command, c.body);
      if (c.command == std::string("plain")) {
        EXPECT_FALSE(watch.saw_inside(kMarker));
        continue;
      }
      EXPECT_TRUE(watch.saw(c.body)) << "the request body";
      if (c.status == 200) {
        EXPECT_EQ(watch.times_seen(c.answer), c.answer_copies) << "the answer text";
      }
      if (c.status == 200 && c.command != std::string("secret_bytes")) {
        EXPECT_TRUE(watch.saw(kMarker)) << "the argument string";
      }
    }
    EXPECT_EQ(got.first, c.status);
    if (c.status == 200) {
      EXPECT_EQ(got.second, c.answer);
    }
  }
}

}  // namespace
}  // namespace korvia::channel

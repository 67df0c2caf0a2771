// The channel as the web view calls it: Channel::handle with a request, the answer through the
// main loop.

#include "channel/channel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

#include "channel_driver.hpp"

namespace korvia::channel {
namespace {

using testing::bytes_of;
using testing::ChannelDriver;
using testing::text_of;

class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "echo" runs on the main thread, declares one string argument and answers that value as JSON,
    // so a body of {"value":"x"} answers "\"x\"".
    table_.add({"echo",
                Runs::OnMain,
                BodyKind::Json,
                {{"value", ArgType::String}},
                [](const Call& call) -> Answer { return call.args["value"]; }});
    // "reverse" runs on a worker, takes the raw body and answers its bytes back to front.
    table_.add({"reverse", Runs::OnWorker, BodyKind::Bytes, {}, [](const Call& call) -> Answer {
                  return Bytes(call.body.rbegin(), call.body.rend());
                }});
    // A HostError thrown by a handler keeps its message and is answered with status 400.
    table_.add({"fails", Runs::OnMain, BodyKind::Json, {}, [](const Call&) -> Answer {
                  throw HostError("Missing file path.");
                }});
    // Any other exception, here one thrown on a worker, is answered with 500 and its what() text.
    table_.add({"crashes", Runs::OnWorker, BodyKind::Json, {}, [](const Call&) -> Answer {
                  throw std::runtime_error("bad state");
                }});
  }

  // Posts from the UI origin. Requests without that origin get 403 (see the foreign-origin test),
  // so the helper must supply it for these answers to be 200.
  Response post(const std::string& command, Bytes body, Headers headers = {}) {
    return driver_.post(command, std::move(body), std::move(headers));
  }

  // Declared before driver_ so it is built first, because members are initialised in declaration
  // order and the driver is built from it. Commands added later by a test are still found, as the
  // /count checks below show.
  CommandTable table_;
  ChannelDriver driver_{table_};
};

TEST_F(ChannelTest, AnswersJsonAndBytes) {
  auto response = post("echo", bytes_of(R"({"value":"\u201ca\u201d"})"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.content_type, "application/json");
  EXPECT_EQ(text_of(response), "\"\u201ca\u201d\"");
  // Every answer, successful or failed, names the UI origin as the allowed origin.
  EXPECT_EQ(response.headers.at("access-control-allow-origin"), "korvia://localhost");

  const Bytes body = {0x00, 0x01, 0x7F, 0x80, 0xFF};
  // A query string after the command name and a percent-encoded header do not disturb dispatch.
  response = post("reverse?x=1", body, {{"path", "%2Ftmp%2Fa.pdf"}});
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.content_type, "application/octet-stream");
  // The extra parentheses keep the braced list's commas from splitting the macro's arguments.
  EXPECT_EQ(response.body, (Bytes{0xFF, 0x80, 0x7F, 0x01, 0x00}));
  EXPECT_EQ(response.headers.at("access-control-allow-origin"), "korvia://localhost");
}

TEST_F(ChannelTest, AnswersFailuresAsPlainText) {
  struct Case {
    const char* command;
    std::string body;
    int status;
    std::string text;
  };
  // Each case gives the command, the body, and the exact status and text expected. The empty body
  // is read as no arguments at all, hence the missing-argument text rather than the not-JSON one.
  const std::vector<Case> cases = {
      {"fails", "{}", 400, "Missing file path."},
      {"crashes", "{}", 500, "bad state"},
      {"nope", "{}", 400, "Command \u201cnope\u201d not found."},
      {"echo", "{\"Value\":\"x\"}", 400,
       "Command \u201cecho\u201d has no argument \u201cValue\u201d."},
      {"echo", "{\"value\":", 400,
       "Command \u201cecho\u201d received arguments that are not JSON."},
      {"echo", "", 400, "Command \u201cecho\u201d is missing the argument \u201cvalue\u201d."},
  };
  // Failures of every status come back as UTF-8 plain text and still carry the allowed-origin
  // header.
  for (const auto& c : cases) {
    const auto response = post(c.command, bytes_of(c.body));
    // The streamed command and body name the failing case.
    EXPECT_EQ(response.status, c.status) << c.command << " " << c.body;
    EXPECT_EQ(response.content_type, "text/plain; charset=utf-8");
    EXPECT_EQ(text_of(response), c.text);
    EXPECT_EQ(response.headers.at("access-control-allow-origin"), "korvia://localhost");
  }
}

TEST_F(ChannelTest, RefusesForeignOriginsAndOtherMethodsBeforeTheBody) {
  // Atomic because the counted handler would run on a worker thread. It must stay zero, showing
  // that every refusal came before any handler.
  std::atomic<int> runs = 0;
  table_.add({"count", Runs::OnWorker, BodyKind::Json, {}, [&runs](const Call&) -> Answer {
                ++runs;
                return nullptr;
              }});
  // No origin, another site, the literal "null" and an origin that only starts with the UI origin
  // are all foreign, so the origin must match exactly.
  const std::vector<Headers> foreign = {{},
                                        {{"origin", "https://example.com"}},
                                        {{"origin", "null"}},
                                        {{"origin", "korvia://localhost.evil"}}};
  for (const auto& headers : foreign) {
    // The full send and the pre-body check agree, both refusing with 403.
    EXPECT_EQ(driver_.send(Request{"POST", "/count", headers, {}}).status, 403);
    // answer_before_body sees only the method, the path and the headers. A returned Response is
    // sent without reading the body, and an empty optional lets the request go on.
    EXPECT_EQ(driver_.channel().answer_before_body("POST", "/count", headers)->status, 403);
  }
  // A GET from the right origin still gets 405, so the method is checked apart from the origin.
  EXPECT_EQ(driver_.send(Request{"GET", "/count", {{"origin", kUiOrigin}}, {}}).status, 405);
  // A preflight needs no origin header: it gets 204 and lists the allowed methods.
  const auto preflight = driver_.send(Request{"OPTIONS", "/count", {}, {}});
  EXPECT_EQ(preflight.status, 204);
  EXPECT_EQ(preflight.headers.at("access-control-allow-methods"), "POST, OPTIONS");
  // An unknown command is already refused with 400 before the body is read.
  EXPECT_EQ(driver_.channel().answer_before_body("POST", "/nope", {{"origin", kUiOrigin}})->status,
            400);
  // Only a UI-origin POST to a known command passes the pre-body stage.
  EXPECT_FALSE(driver_.channel().answer_before_body("POST", "/count", {{"origin", kUiOrigin}}));
  EXPECT_EQ(runs, 0);
}

// A hostile body is refused with a clear text before any handler or recursive copy sees it.
TEST_F(ChannelTest, RefusesDeepNestingAndOversizedArguments) {
  std::atomic<int> runs = 0;
  table_.add({"position_set",
              Runs::OnMain,
              BodyKind::Json,
              {{"key", ArgType::String}, {"position", ArgType::Object}},
              [&runs](const Call&) -> Answer {
                ++runs;
                return nullptr;
              }});
  // 100000 opening brackets followed by as many closing ones make valid JSON. The depth alone must
  // be refused, with its own message, before the handler.
  const std::string deep =
      R"({"key":"k","position":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  auto response = post("position_set", bytes_of(deep));
  EXPECT_EQ(response.status, 400);
  EXPECT_EQ(text_of(response),
            "Command \u201cposition_set\u201d received arguments nested too deeply.");

  // The string value alone is kMaxJsonBodyBytes long, so the whole body exceeds that limit. It
  // gets 413 rather than a 400 about its content.
  const std::string big =
      R"({"key":")" + std::string(kMaxJsonBodyBytes, 'k') + R"(","position":{}})";
  response = post("position_set", bytes_of(big));
  EXPECT_EQ(response.status, 413);
  EXPECT_EQ(text_of(response), "The request is too large.");
  EXPECT_EQ(runs, 0);
}

// Each command's body limit is checked from the declared length before the body is read, and on
// the body itself when nothing was declared.
TEST_F(ChannelTest, BodyLimitsPerCommand) {
  std::atomic<int> runs = 0;
  // The trailing 8 is this command's body limit, and the {} before it is the order-key function,
  // left empty.
  table_.add({"small_bytes",
              Runs::OnMain,
              BodyKind::Bytes,
              {},
              [&runs](const Call&) -> Answer {
                ++runs;
                return nullptr;
              },
              {},
              8});
  struct Case {
    const char* command;
    const char* declared;
    bool refused;
  };
  // Each pair sits at a command's limit and one byte past it: echo allows 4194304 bytes, reverse
  // 4294967296 and small_bytes 8.
  const Case cases[] = {
      {"echo", "4194304", false},
      {"echo", "4194305", true},
      {"reverse", "4294967296", false},
      {"reverse", "4294967297", true},
      {"small_bytes", "8", false},
      {"small_bytes", "9", true},
      {"small_bytes", "99999999999999999999999", false},  // unreadable: the body decides
  };
  for (const Case& c : cases) {
    // Only a content-length header is given, so these checks never see a body.
    const std::optional<Response> early = driver_.channel().answer_before_body(
        "POST", std::string("/") + c.command,
        {{"origin", kUiOrigin}, {"content-length", c.declared}});
    EXPECT_EQ(early.has_value(), c.refused) << c.command << " " << c.declared;
    if (early) {
      EXPECT_EQ(text_of(*early), "The request is too large.");
    }
  }
  // Without a declared length the body itself is measured. 8 bytes pass and run the handler, while
  // 9 bytes get 413 and do not, so runs ends at 1.
  EXPECT_EQ(post("small_bytes", bytes_of("12345678")).status, 200);
  const Response response = post("small_bytes", bytes_of("123456789"));
  EXPECT_EQ(response.status, 413);
  EXPECT_EQ(text_of(response), "The request is too large.");
  EXPECT_EQ(runs, 1);
}

// A worker command waiting on something slow (here a lock the test holds) leaves the main loop
// free: main-thread commands and other worker commands answer meanwhile.
TEST_F(ChannelTest, MainLoopAnswersWhileAWorkerCommandWaits) {
  // The handler blocks on this until the test sets the promise. A shared_future is copyable, so
  // the handler lambda can capture it by value.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  table_.add({"slow", Runs::OnWorker, BodyKind::Json, {}, [released](const Call&) -> Answer {
                released.wait();
                return "slow done";
              }});
  // start sends without waiting and returns a slot that is filled when the answer arrives.
  const auto slow = driver_.start(ChannelDriver::post_request("slow", {}));
  EXPECT_EQ(text_of(post("echo", bytes_of(R"({"value":"quick"})"))), "\"quick\"");
  EXPECT_EQ(post("reverse", {1, 2}).body, (Bytes{2, 1}));
  // Two later requests have been answered, yet the slow slot is still empty.
  EXPECT_FALSE(slow->has_value());
  release.set_value();
  // A plain string returned by a handler is answered as JSON, hence the quotes.
  EXPECT_EQ(text_of(driver_.wait(slow)), "\"slow done\"");
}

// Calls with one order key run one at a time in arrival order; other keys pass them.
TEST_F(ChannelTest, CallsWithOneOrderKeyNeverOverlap) {
  // Guards the log, which worker threads append to.
  std::mutex mutex;
  std::vector<std::string> log;
  // Counts "a" calls currently inside the handler.
  std::atomic<int> inside_a = 0;
  std::atomic<int> overlaps = 0;
  std::promise<void> release_first;
  std::shared_future<void> first_released = release_first.get_future().share();
  table_.add({"write",
              Runs::OnWorker,
              BodyKind::Json,
              {{"target", ArgType::String}, {"n", ArgType::UInt64}},
              [&](const Call& call) -> Answer {
                const std::string target = call.args["target"];
                const auto n = call.args["n"].get<std::uint64_t>();
                // An overlap is counted only when another "a" call was already inside on entry.
                if (target == "a" && ++inside_a > 1) ++overlaps;
                // a0 keeps its key busy until the test releases it, so a1 to a3 must wait behind
                // it.
                if (target == "a" && n == 0) first_released.wait();
                {
                  std::lock_guard lock(mutex);
                  log.push_back(target + std::to_string(n));
                }
                if (target == "a") --inside_a;
                return nullptr;
              },
              [](const Call& call) { return call.args["target"].get<std::string>(); }});
  const auto request = [](const char* target, int n) {
    return ChannelDriver::post_request(
        "write", bytes_of(nlohmann::json{{"target", target}, {"n", n}}.dump()));
  };
  std::vector<ChannelDriver::Slot> slots;
  // The four "a" calls are started back to back, so they arrive in the order n = 0, 1, 2, 3.
  for (int n = 0; n < 4; ++n) slots.push_back(driver_.start(request("a", n)));
  // "b" is not held up by the first "a", which waits for the test.
  EXPECT_EQ(driver_.send(request("b", 0)).status, 200);
  release_first.set_value();
  for (const auto& slot : slots) EXPECT_EQ(driver_.wait(slot).status, 200);
  EXPECT_EQ(overlaps, 0);
  std::vector<std::string> order_of_a;
  for (const auto& entry : log) {
    if (entry[0] == 'a') order_of_a.push_back(entry);
  }
  EXPECT_EQ(order_of_a, (std::vector<std::string>{"a0", "a1", "a2", "a3"}));
  // b0 is logged first because a0 was still waiting, which shows the other key was not held back.
  EXPECT_EQ(log.front(), "b0");
}

}  // namespace
}  // namespace korvia::channel

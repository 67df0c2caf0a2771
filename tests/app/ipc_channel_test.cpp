/*
 * Tests the request channel end to end through handle. The fixture registers four commands: a
 * synchronous JSON echo, an asynchronous byte reversal, one that throws a HostError and one that
 * throws a plain runtime_error. Requests are posted with the UI origin header. The tests check the
 * status, content type and allow-origin header of successes and plain-text failures, the refusal
 * of foreign origins and non-POST methods, and preparing a call apart from executing it.
 */
#include "app/ipc_channel.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/app_state.hpp"

namespace korvia::channel {
namespace {

// Turns the raw response bytes into a string so failure messages can be compared as text.
std::string text_of(const Response& response) {
  return std::string(response.body.begin(), response.body.end());
}

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_.add({"echo",
                Mode::Sync,
                BodyKind::Json,
                {{"value", ArgType::String}},
                [](const CommandCall& call) -> Answer { return call.args["value"]; }});
    table_.add({"reverse", Mode::Async, BodyKind::Bytes, {}, [](const CommandCall& call) -> Answer {
                  // Works on the raw body instead of JSON arguments, so any byte values can pass
                  // through.
                  return Bytes(call.body.rbegin(), call.body.rend());
                }});
    table_.add({"fails", Mode::Sync, BodyKind::Json, {}, [](const CommandCall&) -> Answer {
                  // A HostError stands for an expected failure; its message should reach the
                  // caller.
                  throw HostError("Missing file path.");
                }});
    table_.add({"crashes", Mode::Sync, BodyKind::Json, {}, [](const CommandCall&) -> Answer {
                  // Any other exception stands for an unexpected failure.
                  throw std::runtime_error("bad state");
                }});
  }

  // Every request posted through the fixture carries the UI origin, so only the origin tests see
  // foreign or missing origins.
  Response post(const std::string& command, Bytes body, Headers headers = {}) {
    headers.emplace("origin", kUiOrigin);
    return handle(table_, Request{"POST", "/" + command, headers, std::move(body)}, state_,
                  nullptr);
  }

  CommandTable table_;
  AppState state_;
};

TEST_F(ChannelTest, AnswersJsonAndBytes) {
  auto response = post("echo", bytes_of(R"({"value":"\u201ca\u201d"})"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.content_type, "application/json");
  EXPECT_EQ(text_of(response), "\"\u201ca\u201d\"");
  EXPECT_EQ(response.headers.at("access-control-allow-origin"), "korvia://localhost");

  const Bytes body = {0x00, 0x01, 0x7F, 0x80, 0xFF};
  // The percent-encoded path header does not change the answer, which is just the body reversed.
  response = post("reverse", body, {{"path", "%2Ftmp%2Fa.pdf"}});
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.content_type, "application/octet-stream");
  EXPECT_EQ(response.body, (Bytes{0xFF, 0x80, 0x7F, 0x01, 0x00}));
}

TEST_F(ChannelTest, AnswersFailuresAsPlainText) {
  struct Case {
    const char* command;
    std::string body;
    int status;
    std::string text;
  };
  // HostError gives 400 with its own message, and other exceptions give 500 with what(). Argument
  // names match case-sensitively. Truncated JSON is reported as not JSON. An empty body reads as
  // having no arguments, so it is reported as missing one.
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
  for (const auto& c : cases) {
    const auto response = post(c.command, bytes_of(c.body));
    EXPECT_EQ(response.status, c.status) << c.command << " " << c.body;
    EXPECT_EQ(response.content_type, "text/plain; charset=utf-8");
    EXPECT_EQ(text_of(response), c.text);
    EXPECT_EQ(response.headers.at("access-control-allow-origin"), "korvia://localhost");
  }
}

TEST_F(ChannelTest, RefusesForeignOriginsAndOtherMethods) {
  int runs = 0;
  table_.add({"count", Mode::Sync, BodyKind::Json, {}, [&runs](const CommandCall&) -> Answer {
                ++runs;
                return nullptr;
              }});
  // The cases are no origin, another site, the literal "null", and a host that only begins with
  // the UI origin's text, so a prefix match is not enough.
  const std::vector<Headers> foreign = {{},
                                        {{"origin", "https://example.com"}},
                                        {{"origin", "null"}},
                                        {{"origin", "korvia://localhost.evil"}}};
  for (const auto& headers : foreign) {
    const auto response = handle(table_, Request{"POST", "/count", headers, {}}, state_, nullptr);
    EXPECT_EQ(response.status, 403);
  }
  const auto get =
      handle(table_, Request{"GET", "/count", {{"origin", kUiOrigin}}, {}}, state_, nullptr);
  EXPECT_EQ(get.status, 405);
  // A zero count shows that none of the refused requests reached the handler.
  EXPECT_EQ(runs, 0);

  // A preflight is answered even without an origin header, and it still runs no command.
  const auto preflight = handle(table_, Request{"OPTIONS", "/count", {}, {}}, state_, nullptr);
  EXPECT_EQ(preflight.status, 204);
  EXPECT_EQ(preflight.headers.at("access-control-allow-methods"), "POST, OPTIONS");
  EXPECT_EQ(runs, 0);
}

TEST_F(ChannelTest, PreparesAsyncCallsForLaterExecution) {
  // The query string does not stop the command name from matching. No origin header or state is
  // needed to prepare a call.
  const auto call = prepare_call(table_, Request{"POST", "/reverse?x=1", {}, {1, 2, 3}});
  ASSERT_NE(call.spec, nullptr);
  EXPECT_EQ(call.spec->mode, Mode::Async);
  // The prepared call runs later against the state, as an asynchronous command would.
  EXPECT_EQ(execute(call, state_, nullptr).body, (Bytes{3, 2, 1}));
}

}  // namespace
}  // namespace korvia::channel

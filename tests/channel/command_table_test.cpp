// The argument rules and handler failures of the command table, through the channel.

#include "channel/command_table.hpp"

#include <gtest/gtest.h>

#include <string>

#include "channel_driver.hpp"

namespace korvia::channel {
namespace {

// A small table with one command per argument type, a byte-body command and failing handlers.
CommandTable test_table(int* handler_runs) {
  CommandTable table;
  // Every handler that can succeed bumps the shared counter, so a test can tell whether any ran.
  table.add({"stat_file",
             Runs::OnMain,
             BodyKind::Json,
             {{"path", ArgType::String}},
             [handler_runs](const Call& call) -> Answer {
               ++*handler_runs;
               return nlohmann::json{{"path", call.args["path"]}};
             }});
  table.add({"read_range",
             Runs::OnMain,
             BodyKind::Json,
             {{"path", ArgType::String}, {"offset", ArgType::UInt64}, {"length", ArgType::UInt64}},
             [handler_runs](const Call& call) -> Answer {
               ++*handler_runs;
               const auto offset = call.args["offset"].get<std::uint64_t>();
               // The first answer byte is the offset truncated to eight bits: offset 200 gives
               // 200, as PassesBytesBothWays expects.
               return Bytes{static_cast<std::uint8_t>(offset), 0x00, 0xFF};
             }});
  // Declares one argument of each remaining type. "dir" is nullable and may be left out.
  table.add({"typed",
             Runs::OnMain,
             BodyKind::Json,
             {{"dir", ArgType::NullableString},
              {"scale", ArgType::Number},
              {"position", ArgType::Object},
              {"ids", ArgType::StringArray},
              {"enabled", ArgType::Boolean}},
             [handler_runs](const Call& call) -> Answer {
               ++*handler_runs;
               // Answers the validated arguments, so a test sees what the handler saw, including
               // null for an absent nullable key.
               return call.args;
             }});
  // A byte-body command. It answers the body size and the raw "path" header, or "none" when that
  // header is absent.
  table.add(
      {"save_bytes", Runs::OnMain, BodyKind::Bytes, {}, [handler_runs](const Call& call) -> Answer {
         ++*handler_runs;
         return nlohmann::json{
             {"size", call.body.size()},
             {"path", call.headers.count("path") ? call.headers.at("path") : "none"}};
       }});
  // A HostError's message reaches the caller unchanged.
  table.add({"refuses", Runs::OnMain, BodyKind::Json, {}, [](const Call&) -> Answer {
               throw HostError("\u201cx.pdf\u201d is not a file.");
             }});
  // An exception that is not a HostError comes out as an InternalError carrying the original
  // what() text.
  table.add({"breaks", Runs::OnMain, BodyKind::Json, {}, [](const Call&) -> Answer {
               throw std::out_of_range("index 7 out of range");
             }});
  return table;
}

// Runs commands through the same driver the channel tests use, so arguments are validated before
// any handler.
class CommandTableTest : public ::testing::Test {
 protected:
  Answer call(const std::string& name, const nlohmann::json& args, const Bytes& body = {},
              const Headers& headers = {}) {
    return driver_.call(table_, name, args, body, headers);
  }
  // Answers the HostError text of a failing call, or "no error" if the call succeeds. Other
  // exceptions propagate.
  std::string error_of(const std::string& name, const nlohmann::json& args) {
    try {
      call(name, args);
    } catch (const HostError& e) {
      return e.what();
    }
    return "no error";
  }

  // Declared before table_ so that it exists when test_table keeps its address for the handlers.
  int runs_ = 0;
  CommandTable table_ = test_table(&runs_);
  testing::ChannelDriver driver_{table_};
};

TEST_F(CommandTableTest, RefusesBadArgumentsBeforeTheHandlerWithTheirNames) {
  const nlohmann::json good = {{"path", "/a.pdf"}, {"offset", 0}, {"length", 1}};
  struct Case {
    const char* command;
    nlohmann::json args;
    const char* message;
  };
  // Keys match case-sensitively. Null is not a string, and -1 and 1.5 fail UInt64. The string "1"
  // is not a Number, a mixed array is not a StringArray, 1 is not a Boolean and the string "{}" is
  // not an Object. A near-miss name is simply not found.
  const std::vector<Case> cases = {
      {"stat_file",
       {{"Path", "/a.pdf"}},
       "Command \u201cstat_file\u201d has no argument \u201cPath\u201d."},
      {"stat_file", nlohmann::json::object(),
       "Command \u201cstat_file\u201d is missing the argument \u201cpath\u201d."},
      {"stat_file",
       {{"path", 7}},
       "Command \u201cstat_file\u201d: the argument \u201cpath\u201d must be a string."},
      {"stat_file",
       {{"path", nullptr}},
       "Command \u201cstat_file\u201d: the argument \u201cpath\u201d must be a string."},
      {"stat_file", nlohmann::json::array({"/a.pdf"}),
       "Command \u201cstat_file\u201d expects its arguments as a JSON object."},
      {"read_range",
       {{"path", "/a.pdf"}, {"offset", -1}, {"length", 1}},
       "Command \u201cread_range\u201d: the argument \u201coffset\u201d must be a non-negative "
       "integer."},
      {"read_range",
       {{"path", "/a.pdf"}, {"offset", 1.5}, {"length", 1}},
       "Command \u201cread_range\u201d: the argument \u201coffset\u201d must be a non-negative "
       "integer."},
      {"typed",
       {{"scale", "1"},
        {"position", nlohmann::json::object()},
        {"ids", nlohmann::json::array()},
        {"enabled", true}},
       "Command \u201ctyped\u201d: the argument \u201cscale\u201d must be a number."},
      {"typed",
       {{"scale", 1}, {"position", nlohmann::json::object()}, {"ids", {"a", 2}}, {"enabled", true}},
       "Command \u201ctyped\u201d: the argument \u201cids\u201d must be an array of strings."},
      {"typed",
       {{"scale", 1},
        {"position", nlohmann::json::object()},
        {"ids", nlohmann::json::array()},
        {"enabled", 1}},
       "Command \u201ctyped\u201d: the argument \u201cenabled\u201d must be true or false."},
      {"typed",
       {{"scale", 1}, {"position", "{}"}, {"ids", nlohmann::json::array()}, {"enabled", false}},
       "Command \u201ctyped\u201d: the argument \u201cposition\u201d must be an object."},
      {"stat_fille", {{"path", "/a.pdf"}}, "Command \u201cstat_fille\u201d not found."},
  };
  // The dumped arguments label a failing case, and runs_ staying 0 shows that every refusal came
  // before a handler.
  for (const auto& c : cases) EXPECT_EQ(error_of(c.command, c.args), c.message) << c.args.dump();
  EXPECT_EQ(runs_, 0);
}

TEST_F(CommandTableTest, RunsTheHandlerWithValidatedArguments) {
  auto answer = call("stat_file", {{"path", "/a.pdf"}});
  EXPECT_EQ(std::get<nlohmann::json>(answer), (nlohmann::json{{"path", "/a.pdf"}}));

  // A nullable key may be absent: the handler then sees null.
  answer = call("typed",
                {{"scale", 1.25}, {"position", {{"page", 1}}}, {"ids", {"a"}}, {"enabled", false}});
  // A reference into answer, which lives to the end of the test.
  const auto& args = std::get<nlohmann::json>(answer);
  EXPECT_TRUE(args.at("dir").is_null());
  EXPECT_EQ(args.at("scale"), 1.25);
  // One run for each of the two successful calls above.
  EXPECT_EQ(runs_, 2);
}

TEST_F(CommandTableTest, PassesBytesBothWays) {
  // A Bytes answer arrives as the Bytes alternative of Answer, not as JSON.
  auto answer = call("read_range", {{"path", "/a.pdf"}, {"offset", 200}, {"length", 3}});
  ASSERT_TRUE(std::holds_alternative<Bytes>(answer));
  EXPECT_EQ(std::get<Bytes>(answer), (Bytes{200, 0x00, 0xFF}));

  // Byte-body commands ignore any JSON and see the body and headers untouched.
  const Bytes body = {0x25, 0x50, 0x44, 0x46, 0x00, 0xFF};
  // The JSON arguments are ignored, and the header is handed over still percent-encoded.
  answer = call("save_bytes", {{"junk", true}}, body, {{"path", "%2Ftmp%2Fa.pdf"}});
  EXPECT_EQ(std::get<nlohmann::json>(answer),
            (nlohmann::json{{"size", 6}, {"path", "%2Ftmp%2Fa.pdf"}}));
}

TEST_F(CommandTableTest, HandlerFailuresKeepTheirTextAndOthersBecomeInternal) {
  // InternalError is caught first so that a HostError turned into an internal error is reported as
  // a failure.
  try {
    call("refuses", nlohmann::json::object());
    FAIL() << "expected a HostError";
  } catch (const InternalError&) {
    FAIL() << "a HostError must not turn into an internal error";
  } catch (const HostError& e) {
    EXPECT_STREQ(e.what(), "\u201cx.pdf\u201d is not a file.");
  }
  try {
    call("breaks", nlohmann::json::object());
    FAIL() << "expected an InternalError";
  } catch (const InternalError& e) {
    EXPECT_STREQ(e.what(), "index 7 out of range");
  }
}

// A plain test that builds its own table, since adding and looking up need no driver.
TEST(CommandTable, RefusesDuplicatesAndListsNames) {
  int runs = 0;
  CommandTable table = test_table(&runs);
  // Adding a command under a name already in the table throws std::logic_error.
  EXPECT_THROW(table.add({"stat_file",
                          Runs::OnMain,
                          BodyKind::Json,
                          {},
                          [](const Call&) -> Answer { return nullptr; }}),
               std::logic_error);
  const auto names = table.names();
  EXPECT_NE(std::find(names.begin(), names.end(), "save_bytes"), names.end());
  // find answers nullptr for a name not in the table.
  EXPECT_EQ(table.find("nope"), nullptr);
}

}  // namespace
}  // namespace korvia::channel

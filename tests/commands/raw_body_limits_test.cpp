// The raw-body commands other than save_file take much smaller bodies than a save: a body over
// the command's own limit is refused with 413 before it is read, or while it is read when no
// length was declared.
#include <gtest/gtest.h>

#include <string>

#include "channel_driver.hpp"
#include "commands/print/commands.hpp"
#include "window/automation.hpp"

namespace korvia {
namespace {

using testing::ChannelDriver;
using testing::text_of;

class RawBodyLimitsTest : public ::testing::Test {
 protected:
  RawBodyLimitsTest() {
    commands::print::register_commands(table_, jobs_, {});
    // No window: only the body limits run here.
    window::register_automation_commands(
        table_, {[] { return static_cast<window::MainWindow*>(nullptr); }});
  }

  channel::CommandTable table_;
  commands::print::PrintJobs jobs_;
  ChannelDriver driver_{table_};
};

TEST_F(RawBodyLimitsTest, RefusesADeclaredLengthOverTheCommandsLimit) {
  struct Case {
    const char* command;
    const char* declared;
    bool refused;
  };
  const Case cases[] = {
      {"native_print_run", "1073741824", false},  // 1 GiB
      {"native_print_run", "1073741825", true},
      {"automation_echo_bytes", "1048576", false},  // 1 MiB
      {"automation_echo_bytes", "1048577", true},
  };
  for (const Case& c : cases) {
    const auto early = driver_.channel().answer_before_body(
        "POST", std::string("/") + c.command,
        {{"origin", channel::kUiOrigin}, {"content-length", c.declared}});
    ASSERT_EQ(early.has_value(), c.refused) << c.command << " " << c.declared;
    if (early) {
      EXPECT_EQ(early->status, 413);
      EXPECT_EQ(text_of(*early), "The request is too large.");
    }
  }
}

TEST_F(RawBodyLimitsTest, RefusesAnUndeclaredBodyOverTheLimitWhileReadingIt) {
  const Bytes at_limit(1048576, 7);
  const auto echoed = driver_.post("automation_echo_bytes", at_limit);
  EXPECT_EQ(echoed.status, 200);
  EXPECT_EQ(echoed.body.size(), at_limit.size());

  const auto refused = driver_.post("automation_echo_bytes", Bytes(1048577, 7));
  EXPECT_EQ(refused.status, 413);
  EXPECT_EQ(text_of(refused), "The request is too large.");
}

}  // namespace
}  // namespace korvia

#pragma once
// Calls host commands the way the web view does: through the channel, with argument checks.

#include <gtest/gtest.h>

#include <string>

#include "channel/command_table.hpp"
#include "channel_driver.hpp"
#include "commands/open_file/commands.hpp"
#include "commands/save/commands.hpp"
#include "temp_dir.hpp"

namespace korvia::testing {

using channel::Answer;
using channel::Headers;

class CommandTest : public ::testing::Test {
 protected:
  CommandTest() {
    commands::open_file::register_commands(table_, state_.opened_files, state_.pending_files);
    commands::save::register_commands(table_, state_.opened_files, [this](std::uint32_t handle) {
      if (!take_buffer_) throw HostError("Unknown save buffer.");
      return take_buffer_(handle);
    });
  }

  Answer call(const std::string& name, const nlohmann::json& args = nlohmann::json::object(),
              const Bytes& body = {}, const Headers& headers = {}) {
    return driver_.call(table_, name, args, body, headers);
  }

  nlohmann::json call_json(const std::string& name,
                           const nlohmann::json& args = nlohmann::json::object()) {
    return std::get<nlohmann::json>(call(name, args));
  }

  // The error text of a call that must fail.
  std::string error_of(const std::string& name,
                       const nlohmann::json& args = nlohmann::json::object(),
                       const Bytes& body = {}, const Headers& headers = {}) {
    try {
      call(name, args, body, headers);
    } catch (const HostError& error) {
      return error.what();
    }
    ADD_FAILURE() << name << " succeeded";
    return {};
  }

  struct {
    commands::open_file::OpenedFiles opened_files;
    commands::open_file::PendingFiles pending_files;
  } state_;
  // Where save_file requests naming a save buffer get it; none unless a test sets it.
  commands::save::TakeBuffer take_buffer_;
  channel::CommandTable table_;
  ChannelDriver driver_{table_};
  TempDir dir_;
};

inline std::string quoted(const std::string& text) { return "\u201c" + text + "\u201d"; }

}  // namespace korvia::testing

#pragma once
// Calls host commands the way the channel does: through the table, with argument checks.

#include <gtest/gtest.h>

#include <string>

#include "app/app_state.hpp"
#include "app/command_table.hpp"
#include "commands/open_file/commands.hpp"
#include "commands/save/commands.hpp"
#include "temp_dir.hpp"

namespace korvia::testing {

class CommandTest : public ::testing::Test {
 protected:
  CommandTest() {
    register_open_file_commands(table_);
    register_save_commands(table_);
  }

  Answer call(const std::string& name, const nlohmann::json& args = nlohmann::json::object(),
              const Bytes& body = {}, const Headers& headers = {}) {
    return dispatch(table_, name, args, body, headers, state_, nullptr);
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

  AppState state_;
  CommandTable table_;
  TempDir dir_;
};

inline std::string quoted(const std::string& text) { return "\u201c" + text + "\u201d"; }

}  // namespace korvia::testing

#pragma once
// Opening the per-user stores and adding their commands.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channel/command_table.hpp"
#include "platform/data_protection.hpp"

namespace korvia::stores {

class RecentStore;
class PositionStore;
class SignatureStore;

// The user-path allowlist as the stores see it.
struct Allowlist {
  std::function<bool(const std::string& path)> contains;
  std::function<void(const std::vector<std::string>& paths)> insert_all;
};

// The open stores; empty until open_stores() fills them.
struct Stores {
  std::filesystem::path data_dir;
  std::shared_ptr<RecentStore> recent;
  std::shared_ptr<PositionStore> positions;
  std::shared_ptr<SignatureStore> signatures;
};

// The per-user data folder: the user's configuration folder joined with the application id. Not
// created here; the first write creates it (mode 0700).
std::filesystem::path data_folder();

// Loads the stores from `data_dir`: the recent list (its paths join the allowlist), the positions
// and the signature store under `protection`. Missing or damaged files give empty stores silently.
void open_stores(Stores& stores, const std::filesystem::path& data_dir, const Allowlist& allowlist,
                 platform::DataProtection protection);

// recent_list, recent_add, recent_remove, recent_clear, position_get, position_set and the six
// signatures_* commands. They all run on the worker pool, in order per store; they read `stores`
// when called, so the stores may be opened after this.
void register_commands(channel::CommandTable& table, const Stores& stores, Allowlist allowlist);

}  // namespace korvia::stores

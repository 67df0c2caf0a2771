#pragma once

#include <filesystem>

#include "app/app_state.hpp"

namespace korvia::stores {

// The per-user data folder: the user's configuration folder joined with the application id. Not
// created here; the first write creates it (mode 0700).
std::filesystem::path data_folder();

// Set-up of the stores: the data folder, the recent list (its paths join the allowlist), the
// positions and the signature store. Missing or damaged files give empty stores silently.
void setup_stores(AppState& state);
void setup_stores(AppState& state, const std::filesystem::path& data_dir);

}  // namespace korvia::stores

namespace korvia {
using stores::setup_stores;
}

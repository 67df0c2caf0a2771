/*
 * Builds the three per-user stores under one data folder, each from its fixed file name. After the
 * recent store has loaded, its paths are copied into the user-path allowlist.
 */
#include "stores/setup.hpp"

#include <glib.h>

#include "stores/position_store.hpp"
#include "stores/recent_store.hpp"
#include "stores/signature_store.hpp"

namespace korvia::stores {

std::filesystem::path data_folder() {
  // g_get_user_config_dir gives the user's configuration folder.
  return std::filesystem::path(g_get_user_config_dir()) / "app.korvia.Viewer";
}

void open_stores(Stores& stores, const std::filesystem::path& data_dir, const Allowlist& allowlist,
                 platform::DataProtection protection) {
  stores.data_dir = data_dir;

  stores.recent = std::make_shared<RecentStore>(data_dir / "recent-files.json");
  std::vector<std::string> recent_paths;
  // Only entries that survived parse_recent_data are listed here, so only those join the
  // allowlist, and only once, at open time.
  for (const RecentFile& file : stores.recent->list()) recent_paths.push_back(file.path);
  allowlist.insert_all(recent_paths);

  stores.positions = std::make_shared<PositionStore>(data_dir / "positions.json");
  // The signature store only takes the protect and unprotect functions here; it reads its file on
  // each command.
  stores.signatures = std::make_shared<SignatureStore>(
      data_dir / "signatures.dat", std::move(protection.protect), std::move(protection.unprotect));
}

}  // namespace korvia::stores

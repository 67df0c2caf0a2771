#include "stores/setup.hpp"

#include <glib.h>

#include "stores/position_store.hpp"
#include "stores/recent_store.hpp"
#include "stores/signature_store.hpp"

namespace korvia::stores {

std::filesystem::path data_folder() {
  return std::filesystem::path(g_get_user_config_dir()) / "app.korvia.Viewer";
}

void setup_stores(AppState& state) { setup_stores(state, data_folder()); }

void setup_stores(AppState& state, const std::filesystem::path& data_dir) {
  state.data_dir = data_dir;

  state.recent = std::make_shared<RecentStore>(data_dir / "recent-files.json");
  std::vector<std::string> recent_paths;
  for (const RecentFile& file : state.recent->list()) recent_paths.push_back(file.path);
  state.opened_files.insert_all(recent_paths);

  state.positions = std::make_shared<PositionStore>(data_dir / "positions.json");

  platform::DataProtection protection = platform::user_data_protection(data_dir);
  state.signatures = std::make_shared<SignatureStore>(
      data_dir / "signatures.dat", std::move(protection.protect), std::move(protection.unprotect));
}

}  // namespace korvia::stores

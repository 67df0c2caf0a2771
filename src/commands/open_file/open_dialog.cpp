#include "commands/open_file/open_dialog.hpp"

#include <glib.h>

#include "commands/dialogs/native_dialogs.hpp"
#include "commands/open_file/path_identity.hpp"

namespace korvia::commands::open_file {

std::vector<std::string> accept_picked_files(OpenedFiles& opened,
                                             const std::vector<std::string>& picked) {
  std::vector<std::string> kept;
  for (const std::string& path : picked) {
    const std::optional<std::string> name = file_name_of(path);
    if (!name || !has_pdf_extension(*name)) continue;
    if (!g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr)) continue;
    kept.push_back(path);
  }
  if (!kept.empty()) opened.insert_all(kept);
  return kept;
}

std::vector<std::string> open_dialog(OpenedFiles& opened) {
  return accept_picked_files(opened, dialogs::pick_files_to_open());
}

}  // namespace korvia::commands::open_file

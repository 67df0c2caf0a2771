/*
 * Filters the paths the native open dialog returns down to PDF paths and records the kept ones in
 * the allowlist with a single insert_all call, so one lock covers the whole pick.
 */
#include "commands/open_file/open_dialog.hpp"

#include "base/path_rules.hpp"
#include "commands/dialogs/native_dialogs.hpp"

namespace korvia::commands::open_file {

std::vector<std::string> accept_picked_files(OpenedFiles& opened,
                                             const std::vector<std::string>& picked) {
  std::vector<std::string> kept;
  for (const std::string& path : picked) {
    if (is_pdf_path(path)) kept.push_back(path);
  }
  // A pick with no PDF among it makes no insert call at all.
  if (!kept.empty()) opened.insert_all(kept);
  return kept;
}

std::vector<std::string> open_dialog(OpenedFiles& opened) {
  return accept_picked_files(opened, dialogs::pick_files_to_open());
}

}  // namespace korvia::commands::open_file

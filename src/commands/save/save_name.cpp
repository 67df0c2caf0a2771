/*
 * Applies the save dialog's name rule, looking only at the part after the last slash so that dots
 * in folder names never count as extensions.
 */
#include "commands/save/save_name.hpp"

#include "base/path_rules.hpp"

namespace korvia::commands::save {

std::string with_pdf_extension(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::string name = path.substr(name_start);
  if (has_pdf_extension(name)) return path;
  const std::size_t dot = name.rfind('.');
  // A dot at position 0 marks a hidden name, not an extension: .notes becomes .notes.pdf.
  if (dot == std::string::npos || dot == 0) return path + ".pdf";
  return path.substr(0, name_start + dot + 1) + "pdf";
}

}  // namespace korvia::commands::save

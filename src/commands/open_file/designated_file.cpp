/*
 * Resolves a path to its absolute, link-free form and checks that a designation still resolves to
 * that form.
 */
#include "commands/open_file/designated_file.hpp"

#include <system_error>

namespace korvia::commands::open_file {

std::filesystem::path resolve_designation(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // If both steps fail, the path as given is lexically normalised.
  if (error) absolute = std::filesystem::path(path);
  std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
  if (error) return absolute.lexically_normal();
  return resolved;
}

bool still_leads_to(const Designation& designation) {
  return resolve_designation(designation.path) == designation.resolved;
}

}  // namespace korvia::commands::open_file

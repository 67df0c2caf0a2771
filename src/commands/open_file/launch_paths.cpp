#include "commands/open_file/launch_paths.hpp"

#include <string_view>

#include "base/path_rules.hpp"

namespace korvia::commands::open_file {

namespace {

// The text after the last "/" (empty for a path ending in "/", which names a folder).
std::string_view last_segment(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Joins without resolving "..", which could change the file meant when a folder is a link;
// "." segments and doubled slashes are dropped because they never change it.
std::string join_path(const std::filesystem::path& base, const std::string& relative) {
  std::string joined = base.string();
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += relative;
  std::string result;
  std::size_t start = 0;
  while (start <= joined.size()) {
    auto end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    std::string_view segment(joined.data() + start, end - start);
    if (!segment.empty() && segment != ".") {
      result += '/';
      result += segment;
    }
    start = end + 1;
  }
  return result.empty() ? "/" : result;
}

}  // namespace

std::vector<std::string> select_pdf_arguments(
    const std::vector<std::string>& arguments_after_program,
    const std::optional<std::filesystem::path>& base_dir) {
  std::vector<std::string> selected;
  for (const auto& argument : arguments_after_program) {
    if (argument.empty() || argument.front() == '-') continue;
    if (!has_pdf_extension(last_segment(argument))) continue;
    if (argument.front() == '/') {
      selected.push_back(to_valid_utf8(argument));
    } else if (base_dir && !base_dir->empty()) {
      selected.push_back(to_valid_utf8(join_path(*base_dir, argument)));
    }
  }
  return selected;
}

std::vector<std::string> select_dropped_paths(const std::vector<std::string>& paths) {
  std::vector<std::string> kept;
  for (const auto& path : paths) {
    if (is_valid_utf8(path) && has_pdf_extension(last_segment(path))) kept.push_back(path);
  }
  return kept;
}

}  // namespace korvia::commands::open_file

/*
 * Maps UI request paths to bundled file names, and file names to MIME types. asset_path_for
 * removes the query and fragment, percent-decodes the path, then rebuilds it segment by segment:
 * empty and "." segments are dropped and ".." is refused. The result therefore never starts with a
 * slash, and a folder request gets index.html added. mime_type_for looks only at the last
 * extension of the last path segment and ignores case.
 */
#include "window/ui_assets.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "base/percent.hpp"

namespace korvia::window {

std::optional<std::string> asset_path_for(std::string_view request_path) {
  if (auto cut = request_path.find_first_of("?#"); cut != std::string_view::npos) {
    request_path = request_path.substr(0, cut);
  }
  const std::optional<std::string> decoded_path = percent_decode(request_path);
  if (!decoded_path) return std::nullopt;
  const std::string& decoded = *decoded_path;
  std::string result;
  std::size_t start = 0;
  // The loop runs until start passes the end, so the segment after the last slash is visited too.
  // For example, "/a//./b/" builds "a/b", and the trailing slash then makes it "a/b/index.html".
  while (start <= decoded.size()) {
    auto end = decoded.find('/', start);
    if (end == std::string::npos) end = decoded.size();
    const std::string_view segment(decoded.data() + start, end - start);
    start = end + 1;
    if (segment.empty() || segment == ".") continue;
    // A ".." anywhere is refused outright rather than resolved, so the result cannot climb out of
    // the resource prefix. A NUL would cut the name short once it is passed on as a C string.
    if (segment == ".." || segment.find('\0') != std::string_view::npos) return std::nullopt;
    if (!result.empty()) result += '/';
    result += segment;
  }
  // An empty result comes from "", "/" or paths made only of "." segments. decoded.back() is
  // reached only when result is non-empty, which means decoded is non-empty too.
  if (result.empty() || decoded.back() == '/') {
    result += result.empty() ? "index.html" : "/index.html";
  }
  return result;
}

std::string mime_type_for(std::string_view file_path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kTypes{{
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"wasm", "application/wasm"},
      {"bcmap", "application/octet-stream"},
      {"pfb", "application/x-font-type1"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"ico", "image/x-icon"},
      {"icc", "application/vnd.iccprofile"},
      {"txt", "text/plain; charset=utf-8"},
  }};
  const auto slash = file_path.find_last_of('/');
  const auto name = slash == std::string_view::npos ? file_path : file_path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  // The dot is searched for only after the last slash, so "a.b/README" has no extension. A name
  // ending in "." yields an empty extension, which matches nothing in the table and also falls
  // through to octet-stream.
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string extension(name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [ext, type] : kTypes) {
    if (ext == extension) return std::string(type);
  }
  return "application/octet-stream";
}

}  // namespace korvia::window

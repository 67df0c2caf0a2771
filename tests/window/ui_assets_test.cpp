/*
 * Tests the helpers that serve the bundled UI. asset_path_for maps a request path to a path inside
 * the bundle or refuses it, and mime_type_for picks a content type from the file extension.
 * kContentSecurityPolicy is split by parse_policy and compared with an exact set of directives and
 * sources.
 */
#include "window/ui_assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace korvia::window {
namespace {

TEST(AssetPath, MapsRequestPathsIntoTheBundle) {
  struct Case {
    const char* request;
    std::optional<std::string> expected;
  };
  // The query and fragment are dropped, percent escapes are decoded, empty and . segments are
  // removed, and a trailing slash gets index.html. Any .. segment, even one written as %2e%2e, a
  // bad or cut-off escape, or an escaped NUL gives nullopt.
  const Case cases[] = {
      {"/", "index.html"},
      {"", "index.html"},
      {"/index.html", "index.html"},
      {"/assets/index-3f.js?v=1#x", "assets/index-3f.js"},
      {"/cmaps/UniJIS-UTF16-H.bcmap", "cmaps/UniJIS-UTF16-H.bcmap"},
      {"/fonts/Noto%20Sans.ttf", "fonts/Noto Sans.ttf"},
      {"//assets/./a.css", "assets/a.css"},
      {"/docs/", "docs/index.html"},
      {"/../etc/passwd", std::nullopt},
      {"/assets/%2e%2e/x", std::nullopt},
      {"/bad%zz", std::nullopt},
      {"/cut%2", std::nullopt},
      {"/nul%00.js", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(asset_path_for(c.request), c.expected) << c.request;
}

TEST(MimeType, CoversTheUiFileKinds) {
  struct Case {
    const char* path;
    const char* type;
  };
  // Matching ignores case, as hb.WASM shows, and only the last path segment counts, so dir.js/file
  // has no extension.
  const Case cases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"assets/a.js", "text/javascript; charset=utf-8"},
      {"pdf.worker.min.mjs", "text/javascript; charset=utf-8"},
      {"hb.WASM", "application/wasm"},
      {"a.css", "text/css; charset=utf-8"},
      {"m.json", "application/json"},
      {"cmaps/78-H.bcmap", "application/octet-stream"},
      {"standard_fonts/FoxitSans.pfb", "application/x-font-type1"},
      {"NotoSans.ttf", "font/ttf"},
      {"a.otf", "font/otf"},
      {"logo.svg", "image/svg+xml"},
      {"icon.png", "image/png"},
      {"iccs/CGATS001Compat-v2-micro.icc", "application/vnd.iccprofile"},
      {"noextension", "application/octet-stream"},
      {"dir.js/file", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(mime_type_for(c.path), c.type) << c.path;
}

using Directives = std::map<std::string, std::set<std::string>>;

// The policy as a browser reads it: directives split at ";", names in lower case, sources split
// at white space. A directive given twice is recorded under "duplicate:{name}", since browsers
// ignore the second one.
Directives parse_policy(const std::string& policy) {
  Directives directives;
  std::istringstream parts(policy);
  std::string part;
  while (std::getline(parts, part, ';')) {
    std::istringstream tokens(part);
    std::string name;
    // A part with no token, such as the one between ;;, is skipped.
    if (!(tokens >> name)) continue;
    // Names are keyed in lower case, so Default-Src and default-src count as the same directive.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::set<std::string> sources;
    for (std::string source; tokens >> source;) sources.insert(source);
    // emplace keeps the first directive of a name, and a later one goes under the duplicate key,
    // overwriting any earlier duplicate. Any repeat therefore shows up in the exact comparisons
    // that follow.
    if (!directives.emplace(name, sources).second) directives["duplicate:" + name] = sources;
  }
  return directives;
}

TEST(ContentSecurityPolicy, ParsingFindsEverySource) {
  EXPECT_EQ(parse_policy(" Default-Src  'self'  *;;img-src\tdata: ; default-src 'none'"),
            (Directives{{"default-src", {"'self'", "*"}},
                        {"img-src", {"data:"}},
                        {"duplicate:default-src", {"'none'"}}}));
}

// Exact source sets: an added 'unsafe-eval', "*" or blob: worker fails here.
TEST(ContentSecurityPolicy, AllowsOnlyOwnAssetsAndTheCommandChannel) {
  // Comparing whole sets makes both an extra source and a missing one fail. connect-src is the
  // only directive that lists the ipc sources.
  EXPECT_EQ(parse_policy(kContentSecurityPolicy),
            (Directives{
                {"default-src", {"'self'"}},
                {"img-src", {"'self'", "data:", "blob:"}},
                {"style-src", {"'self'", "'unsafe-inline'"}},
                {"font-src", {"'self'", "data:"}},
                {"script-src", {"'self'", "'wasm-unsafe-eval'"}},
                {"worker-src", {"'self'"}},
                {"connect-src", {"'self'", "ipc:", "ipc://localhost"}},
                {"object-src", {"'none'"}},
                {"base-uri", {"'none'"}},
                {"form-action", {"'none'"}},
                {"frame-src", {"'none'"}},
            }));
}

}  // namespace
}  // namespace korvia::window

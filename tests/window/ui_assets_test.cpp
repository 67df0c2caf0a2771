#include "window/ui_assets.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korvia::window {
namespace {

TEST(AssetPath, MapsRequestPathsIntoTheBundle) {
  struct Case {
    const char* request;
    std::optional<std::string> expected;
  };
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

TEST(ContentSecurityPolicy, AllowsOnlyOwnAssetsAndTheCommandChannel) {
  const std::string csp = kContentSecurityPolicy;
  for (const char* directive :
       {"default-src 'self'", "img-src 'self' data: blob:", "style-src 'self' 'unsafe-inline'",
        "font-src 'self' data:", "script-src 'self' 'wasm-unsafe-eval'", "worker-src 'self';",
        "connect-src 'self' ipc: ipc://localhost", "object-src 'none'", "base-uri 'none'",
        "form-action 'none'", "frame-src 'none'"}) {
    EXPECT_NE(csp.find(directive), std::string::npos) << directive;
  }
  // No blob: worker is used, so none may be started.
  EXPECT_EQ(csp.find("worker-src 'self' blob:"), std::string::npos);
  EXPECT_EQ(csp.find("http"), std::string::npos);
}

}  // namespace
}  // namespace korvia::window

#include "window/render_node.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  bool folder_exists;
  std::vector<std::string> entries;
  bool expected;
};

TEST(RenderNode, FoundOnlyWhenTheFolderHoldsARenderNode) {
  const std::vector<Case> cases{
      {"no folder", false, {}, false},
      {"empty folder", true, {}, false},
      {"display card only", true, {"card0", "by-path"}, false},
      {"prefix without a number", true, {"renderD"}, false},
      {"render node", true, {"card0", "renderD128"}, true},
  };
  const fs::path root =
      fs::temp_directory_path() / ("korvia-render-node-" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    const fs::path dri = root / "dri";
    if (c.folder_exists) fs::create_directories(dri);
    for (const std::string& entry : c.entries) std::ofstream(dri / entry).put('x');
    EXPECT_EQ(korvia::window::has_render_node(dri), c.expected);
  }
  fs::remove_all(root);
}

}  // namespace

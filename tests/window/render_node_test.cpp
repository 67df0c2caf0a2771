/*
 * Tests two window helpers against temporary folders and the process environment. has_render_node
 * reports whether a folder holds an entry named renderD followed by a number.
 * prefer_software_drawing sets GSK_RENDERER and GDK_DEBUG only where the user has not.
 * SavedVariable undoes the environment changes by putting back each variable's value from before
 * the test in its destructor.
 */
#include "window/render_node.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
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
  // Only the renderD128 case is true; a bare renderD with no number, display card entries, an
  // empty folder and a missing folder all give false.
  const std::vector<Case> cases{
      {"no folder", false, {}, false},
      {"empty folder", true, {}, false},
      {"display card only", true, {"card0", "by-path"}, false},
      {"prefix without a number", true, {"renderD"}, false},
      {"render node", true, {"card0", "renderD128"}, true},
  };
  // The process id keeps separate test runs from sharing a folder.
  const fs::path root =
      fs::temp_directory_path() / ("korvia-render-node-" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    const fs::path dri = root / "dri";
    if (c.folder_exists) fs::create_directories(dri);
    // Each entry is a one-byte regular file, which is enough for has_render_node to see its name.
    for (const std::string& entry : c.entries) std::ofstream(dri / entry).put('x');
    EXPECT_EQ(korvia::window::has_render_node(dri), c.expected);
  }
  fs::remove_all(root);
}

struct DrawingCase {
  const char* name;
  std::optional<std::string> renderer;  // GSK_RENDERER before; nullopt: unset
  std::optional<std::string> debug;     // GDK_DEBUG before
  const char* expected_renderer;
  const char* expected_debug;
};

// Restores a variable of the test process's environment when the test ends.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    // An unset variable is kept as nullopt, so the destructor removes it instead of setting it to
    // empty.
    if (const char* value = g_getenv(name)) value_ = value;
  }
  ~SavedVariable() {
    if (value_) {
      g_setenv(name_, value_->c_str(), TRUE);
    } else {
      g_unsetenv(name_);
    }
  }
  SavedVariable(const SavedVariable&) = delete;
  SavedVariable& operator=(const SavedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> value_;
};

TEST(RenderNode, SoftwareDrawingKeepsTheUsersOwnSettings) {
  const SavedVariable saved_renderer("GSK_RENDERER");
  const SavedVariable saved_debug("GDK_DEBUG");
  // An empty GDK_DEBUG counts as set by the user and is kept. When a variable is unset,
  // GSK_RENDERER becomes cairo and GDK_DEBUG becomes gl-disable.
  const std::vector<DrawingCase> cases{
      {"nothing set", std::nullopt, std::nullopt, "cairo", "gl-disable"},
      {"user's renderer", "ngl", std::nullopt, "ngl", "gl-disable"},
      {"user's debug flags", std::nullopt, "events", "cairo", "events"},
      {"both set", "vulkan", "", "vulkan", ""},
  };
  for (const DrawingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto set = [](const char* name, const std::optional<std::string>& value) {
      if (value) {
        g_setenv(name, value->c_str(), TRUE);
      } else {
        g_unsetenv(name);
      }
    };
    set("GSK_RENDERER", c.renderer);
    set("GDK_DEBUG", c.debug);
    korvia::window::prefer_software_drawing();
    EXPECT_STREQ(g_getenv("GSK_RENDERER"), c.expected_renderer);
    EXPECT_STREQ(g_getenv("GDK_DEBUG"), c.expected_debug);
  }
}

}  // namespace

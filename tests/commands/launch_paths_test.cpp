/*
 * Tests two filters of launch input: select_pdf_arguments, which keeps the command-line arguments
 * that name PDF files and makes relative ones absolute against an optional base folder, and
 * select_dropped_paths, which keeps dropped paths that name PDF files. Both keep their input
 * order. The cases cover case-insensitive extensions, switches, dot segments, a missing base
 * folder and bytes that are not UTF-8.
 */
#include "commands/open_file/launch_paths.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace korvia::commands::open_file {
namespace {

TEST(SelectPdfArguments, KeepsPdfPathsInOrderAndMakesThemAbsolute) {
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    std::optional<std::filesystem::path> base;
    std::vector<std::string> expected;
  };
  // Switches are skipped even when they end in .pdf, a name that is only ".pdf" does not count,
  // single dot segments vanish while ".." stays, and with no base folder relative paths are
  // dropped but absolute ones kept.
  const std::vector<Case> cases = {
      {"mixed arguments", {"doc.PDF", "notes.txt", "-x", ".pdf"}, "/home/u", {"/home/u/doc.PDF"}},
      {"switches skipped even when PDF-like",
       {"-a.pdf", "--print-worker", "b.pdf"},
       "/w",
       {"/w/b.pdf"}},
      {"absolute kept as is", {"/data/x.pdf", "rel/y.pdf"}, "/w", {"/data/x.pdf", "/w/rel/y.pdf"}},
      {"dot segments dropped, dot-dot kept",
       {"./a.pdf", "../b.pdf"},
       "/w/",
       {"/w/a.pdf", "/w/../b.pdf"}},
      {"unknown folder drops relative only", {"a.pdf", "/abs/b.pdf"}, std::nullopt, {"/abs/b.pdf"}},
      {"folder path with pdf-looking parent", {"x.pdf/notes.txt", "dir/"}, "/w", {}},
      {"nothing", {}, "/w", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(select_pdf_arguments(c.arguments, c.base), c.expected) << c.label;
  }
}

TEST(SelectPdfArguments, ReplacesBytesThatAreNotUtf8) {
  // The byte that is not UTF-8 is replaced with the UTF-8 replacement character, and the path is
  // kept.
  const auto selected = select_pdf_arguments({"/tmp/caf\xE9.pdf"}, "/w");
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0], "/tmp/caf\xEF\xBF\xBD.pdf");
}

TEST(SelectDroppedPaths, KeepsValidPdfPathsAndSkipsTheRest) {
  const std::vector<std::string> dropped = {"/home/u/folder", "/home/u/notes.txt", "/home/u/x.Pdf",
                                            "/home/u/bad\xFF.pdf", "/home/u/\xD0\x9A.pdf"};
  // Unlike arguments, dropped paths with invalid UTF-8 are skipped rather than repaired.
  EXPECT_EQ(select_dropped_paths(dropped),
            (std::vector<std::string>{"/home/u/x.Pdf", "/home/u/\xD0\x9A.pdf"}));
  EXPECT_TRUE(select_dropped_paths({"/a/readme.md"}).empty());
}

}  // namespace
}  // namespace korvia::commands::open_file

// The save command's pure rules: the PDF extension of a chosen name and the path header.

#include <gtest/gtest.h>

#include "commands/save/save_name.hpp"
#include "commands/save/save_path_header.hpp"

namespace korvia::commands {
namespace {

// A name already ending in .pdf in any letter case is kept, and otherwise the last extension of
// the file name is replaced: archive.pdf.bak becomes archive.pdf.pdf and a.pdfx becomes a.pdf. A
// leading dot (.hidden) or a dot in a directory (d.x) is no extension, so .pdf is appended.
TEST(SaveName, GetsThePdfExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/d/Report.PDF", "/d/Report.PDF"},
      {"/d/Report", "/d/Report.pdf"},
      {"/d/Report.docx", "/d/Report.pdf"},
      {"/d/report.txt", "/d/report.pdf"},
      {"/d/archive.pdf.bak", "/d/archive.pdf.pdf"},
      {"/d/.hidden", "/d/.hidden.pdf"},
      {"/d.x/name", "/d.x/name.pdf"},
      {"/d/a.pdfx", "/d/a.pdf"},
  };
  for (const auto& [chosen, expected] : cases) {
    // Streaming the chosen name into the failure message names the failing case.
    EXPECT_EQ(save::with_pdf_extension(chosen), expected) << chosen;
  }
}

// A header decodes only when every escape is % plus two hex digits of either case and the decoded
// bytes are UTF-8. Unescaped bytes may be visible ASCII, space or tab, but not a newline or raw
// non-ASCII. An empty header decodes to an empty path.
TEST(SavePathHeader, DecodesPercentEncodedUtf8) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"C%3A%5Cdocs%5Ca.pdf", "C:\\docs\\a.pdf"},
      {"%2Fhome%2Fu%2F%C3%A9t%C3%A9.pdf", "/home/u/\xc3\xa9t\xc3\xa9.pdf"},
      {"%2fhome%2Fplain.pdf", "/home/plain.pdf"},
      {"/already/plain name.pdf", "/already/plain name.pdf"},
      {"tab\there", "tab\there"},
      {"100%", std::nullopt},
      {"a%2", std::nullopt},
      {"a%zz.pdf", std::nullopt},
      {"%FF%FE.pdf", std::nullopt},       // not UTF-8
      {"caf\xc3\xa9.pdf", std::nullopt},  // raw bytes outside visible ASCII
      {"line\nbreak", std::nullopt},
      {"", ""},
  };
  for (const auto& [header, expected] : cases) {
    EXPECT_EQ(save::decode_path_header(header), expected) << header;
  }
}

}  // namespace
}  // namespace korvia::commands

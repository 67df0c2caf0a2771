// Pure path rules: identity, names, extensions and the save header.

#include <gtest/gtest.h>

#include "commands/open_file/path_identity.hpp"
#include "commands/save/save_name.hpp"
#include "commands/save/save_path_header.hpp"

namespace korvia::commands {
namespace {

using open_file::path_identity;

// One pair of paths and whether their identities must be equal.
struct IdentityCase {
  const char* a;
  const char* b;
  bool same;
};

TEST(PathIdentity, ComparesComponents) {
  // Slashes and backslashes match, repeated separators and "." segments vanish, a trailing
  // separator is ignored and a drive letter matches in either case; other case differences, ".."
  // segments, relative against absolute and drive-relative forms stay distinct.
  const IdentityCase cases[] = {
      {"/home/u/a.pdf", "/home/u/a.pdf", true},
      {"/home/u/a.pdf", "\\home\\u\\a.pdf", true},
      {"/home/u/a.pdf", "/home//u///a.pdf", true},
      {"/home/u/a.pdf", "/home/./u/./a.pdf", true},
      {"/home/u/docs", "/home/u/docs/", true},
      {"C:\\docs\\a.pdf", "c:/docs/a.pdf", true},
      {"C:\\Docs\\a.pdf", "C:\\docs\\a.pdf", false},
      {"/home/U/a.pdf", "/home/u/a.pdf", false},
      {"/home/u/../u/a.pdf", "/home/u/a.pdf", false},
      {"/home/u/a.pdf", "home/u/a.pdf", false},
      {"./a.pdf", "a.pdf", false},
      {"a.pdf", "a/./.pdf", false},
      {"C:a.pdf", "C:\\a.pdf", false},
      // Length-prefixed components: no text can fake a component boundary.
      {"/a/1:b", "/a1:/b", false},
      {"/ab/c", "/a/bc", false},
  };
  for (const IdentityCase& c : cases) {
    EXPECT_EQ(path_identity(c.a) == path_identity(c.b), c.same) << c.a << " vs " << c.b;
  }
}

TEST(PathIdentity, DisplayNameIsTheLastComponentOrTheWholePath) {
  // The last component is the name, even after a trailing separator; for root or a final ".." the
  // whole path is returned, and invalid bytes become the replacement character.
  const std::pair<const char*, const char*> cases[] = {
      {"/home/u/Report.pdf", "Report.pdf"},
      {"C:\\docs\\x.PDF", "x.PDF"},
      {"/home/u/docs/", "docs"},
      {"/", "/"},
      {"/home/u/..", "/home/u/.."},
      {"/home/u/bad\xff.pdf", "bad\xef\xbf\xbd.pdf"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(open_file::display_name(path), name) << path;
}

TEST(PdfExtension, NeedsThreeLettersAfterAnInnerDot) {
  // A name passes when it ends in a dot and "pdf" in any case with something before that dot, so
  // ".pdf" fails while ".a.pdf" and "a..pdf" pass.
  const std::pair<const char*, bool> cases[] = {
      {"a.pdf", true}, {"a.PDF", true},   {"x.Pdf", true},   {".a.pdf", true},
      {".pdf", false}, {"a.pdfx", false}, {"a.pd", false},   {"..", false},
      {"pdf", false},  {"a.txt", false},  {"a.pdf.", false}, {"a..pdf", true},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(open_file::has_pdf_extension(name), expected) << name;
  }
}

TEST(SaveName, GetsThePdfExtension) {
  // An existing PDF extension is kept as written; any other final extension of the last component
  // is replaced and a name without one gets ".pdf"; a leading dot and dots in folder names are not
  // extensions.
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
    EXPECT_EQ(save::with_pdf_extension(chosen), expected) << chosen;
  }
}

TEST(SavePathHeader, DecodesPercentEncodedUtf8) {
  // Escapes in either hex case decode and must form UTF-8; plain visible ASCII and tab pass
  // through; truncated or non-hex escapes, raw bytes above ASCII and line breaks give nullopt; an
  // empty header gives an empty path.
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

// Pure path rules of both platforms: identity, names, recent-list equality, the PDF name rule and
// UTF-8 repair.

#include "base/path_rules.hpp"

#include <gtest/gtest.h>

namespace korvia {
namespace {

// One pair of paths, with whether their identities should match under the POSIX rules and under
// the Windows rules.
struct IdentityCase {
  const char* a;
  const char* b;
  bool same_posix;
  bool same_windows;
};

TEST(PathIdentity, ComparesComponentsByThePlatformsRules) {
  // Both rule sets merge repeated separators, "." components and a trailing slash, but keep "..",
  // absolute versus relative paths, and the case of names. The Windows rules also take backslashes
  // as separators and ignore the case of the drive letter. A drive-relative "C:a.pdf" stays apart
  // from "C:\a.pdf".
  const IdentityCase cases[] = {
      {"/home/u/a.pdf", "/home/u/a.pdf", true, true},
      {"/home/u/a.pdf", "\\home\\u\\a.pdf", false, true},
      {"/home/u/a.pdf", "/home//u///a.pdf", true, true},
      {"/home/u/a.pdf", "/home/./u/./a.pdf", true, true},
      {"/home/u/docs", "/home/u/docs/", true, true},
      {"/d/a\\b.pdf", "/d/a/b.pdf", false, true},
      {"C:\\docs\\a.pdf", "c:/docs/a.pdf", false, true},
      {"C:/docs/a.pdf", "c:/docs/a.pdf", false, true},
      {"C:\\Docs\\a.pdf", "C:\\docs\\a.pdf", false, false},
      {"/home/U/a.pdf", "/home/u/a.pdf", false, false},
      {"/d/A.pdf", "/d/a.pdf", false, false},
      {"/home/u/../u/a.pdf", "/home/u/a.pdf", false, false},
      {"/home/u/a.pdf", "home/u/a.pdf", false, false},
      {"./a.pdf", "a.pdf", false, false},
      {"a.pdf", "a/./.pdf", false, false},
      {"C:a.pdf", "C:\\a.pdf", false, false},
      // Length-prefixed components: no text can fake a component boundary.
      {"/a/1:b", "/a1:/b", false, false},
      {"/ab/c", "/a/bc", false, false},
  };
  // Identities are only compared for equality, so each case checks both rule sets in both
  // outcomes.
  for (const IdentityCase& c : cases) {
    EXPECT_EQ(path_identity(c.a, PathRules::Posix) == path_identity(c.b, PathRules::Posix),
              c.same_posix)
        << c.a << " vs " << c.b;
    EXPECT_EQ(path_identity(c.a, PathRules::Windows) == path_identity(c.b, PathRules::Windows),
              c.same_windows)
        << c.a << " vs " << c.b;
  }
  // The host follows this platform's rules.
  EXPECT_NE(path_identity("/d/a\\b.pdf"), path_identity("/d/a/b.pdf"));
}

TEST(PathIdentity, DisplayNameIsTheLastComponentOrTheWholePath) {
  struct Case {
    const char* path;
    const char* posix;
    const char* windows;
  };
  // Under POSIX rules a backslash is part of the name, so "C:\docs\x.PDF" is one component and is
  // shown whole. A trailing slash is dropped. "/" and a path ending in ".." are shown whole. An
  // invalid byte becomes the UTF-8 replacement character EF BF BD.
  const Case cases[] = {
      {"/home/u/Report.pdf", "Report.pdf", "Report.pdf"},
      {"C:\\docs\\x.PDF", "C:\\docs\\x.PDF", "x.PDF"},
      {"/d/a\\b.pdf", "a\\b.pdf", "b.pdf"},
      {"/home/u/docs/", "docs", "docs"},
      {"/", "/", "/"},
      {"/home/u/..", "/home/u/..", "/home/u/.."},
      {"/home/u/bad\xff.pdf", "bad\xef\xbf\xbd.pdf", "bad\xef\xbf\xbd.pdf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(display_name(c.path, PathRules::Posix), c.posix) << c.path;
    EXPECT_EQ(display_name(c.path, PathRules::Windows), c.windows) << c.path;
  }
}

// Recent-list equality does no normalization. It compares byte for byte, and under Windows rules
// it also ignores the case of ASCII letters.
TEST(RecentPathEquality, ByteForByteHereAsciiCaseOnWindows) {
  struct Case {
    const char* a;
    const char* b;
    bool same_posix;
    bool same_windows;
  };
  // Under Windows rules, "c:\a\X.PDF" matches "C:\A\x.pdf" by folding case, but "/" is not turned
  // into "\" and "//" is not merged, so those pairs stay apart.
  const Case cases[] = {
      {"/d/a.pdf", "/d/a.pdf", true, true},
      {"/d/A.pdf", "/d/a.pdf", false, true},
      {"c:\\a\\X.PDF", "C:\\A\\x.pdf", false, true},
      {"C:/A/x.pdf", "C:\\A\\x.pdf", false, false},
      {"/d//a.pdf", "/d/a.pdf", false, false},
      {"/d/\xc3\xa9.pdf", "/d/\xc3\x89.pdf", false, false},  // only ASCII letters fold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(same_recent_path(c.a, c.b, PathRules::Posix), c.same_posix) << c.a << " " << c.b;
    EXPECT_EQ(same_recent_path(c.a, c.b, PathRules::Windows), c.same_windows) << c.a << " " << c.b;
  }
  // Without explicit rules the host's rules apply, and they keep the case of letters.
  EXPECT_FALSE(same_recent_path("/d/A.pdf", "/d/a.pdf"));
}

TEST(PdfExtension, NeedsThreeLettersAfterAnInnerDot) {
  // The name needs something before the last dot and exactly "pdf" after it, in any case. ".pdf"
  // fails, while ".a.pdf" and "a..pdf" pass. A trailing dot, a longer or shorter extension, or a
  // non-ASCII letter fails.
  const std::pair<const char*, bool> cases[] = {
      {"a.pdf", true},   {"a.PDF", true},  {"x.Pdf", true},        {".a.pdf", true},
      {"a.b.pdf", true}, {"a..pdf", true}, {".pdf", false},        {"a.pdfx", false},
      {"a.pd", false},   {"..", false},    {"pdf", false},         {"a.txt", false},
      {"a.pdf.", false}, {"", false},      {"a.p\xC3\xA9", false}, {"a.pdf.txt", false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(has_pdf_extension(name), expected) << name;
}

TEST(PdfPath, NeedsAPdfNameAndValidText) {
  // The last component must pass the PDF name rule and the whole path must be valid UTF-8.
  // "/d/x.pdf/.." ends in "..", so it fails, while a Cyrillic name passes.
  const std::pair<const char*, bool> cases[] = {
      {"/d/A.PDF", true},
      {"/d/notes.txt", false},
      {"/d/.pdf", false},
      {"/d/bad\xff.pdf", false},
      {"/d/x.pdf/..", false},
      {"/d/\xD0\x9A.pdf", true},
      {"", false},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(is_pdf_path(path), expected) << path;
}

TEST(Utf8, ValidatesAndRepairs) {
  EXPECT_TRUE(is_valid_utf8("plain \xE2\x80\x9Cquoted\xE2\x80\x9D \xF0\x9F\x93\x84"));
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // UTF-16 surrogate
  EXPECT_FALSE(is_valid_utf8("\xE2\x80"));      // cut short
  // The literals are split because "\xFFb" would be read as one hex escape. Each invalid byte
  // becomes EF BF BD, and valid multibyte text is left as it is.
  const std::pair<const char*, const char*> repairs[] = {
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"/tmp/caf\xE9.pdf", "/tmp/caf\xEF\xBF\xBD.pdf"},
      {"ok \xD0\x9A", "ok \xD0\x9A"},
  };
  for (const auto& [text, repaired] : repairs) EXPECT_EQ(to_valid_utf8(text), repaired) << text;
}

}  // namespace
}  // namespace korvia

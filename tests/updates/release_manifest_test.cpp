// Reading the release manifest and deciding whether it offers a newer release for this machine.

#include "commands/updates/release_manifest.hpp"

#include <gtest/gtest.h>

#include "commands/updates/update_error.hpp"

namespace korvia::testing {
namespace {

using namespace commands::updates;

// Each platform entry tests one outcome of newer_release: x86_64 has an HTTPS address and a
// signature, aarch64 has a plain http address, and riscv64 has an empty signature. The linux-mips
// platform used below is left out on purpose.
constexpr char kManifest[] = R"({
  "version": "1.4.0",
  "notes": "Faster search",
  "pub_date": "2026-12-01T10:00:00Z",
  "platforms": {
    "linux-x86_64": {"url": "https://example.test/korvia-1.4.0-x86_64.tar.gz", "signature": "c2ln"},
    "linux-aarch64": {"url": "http://example.test/korvia-1.4.0-aarch64.tar.gz", "signature": "c2ln"},
    "linux-riscv64": {"url": "https://example.test/korvia-1.4.0-riscv64.tar.gz", "signature": ""}
  }
})";

// Runs the action and returns the message of the UpdateError it threw, or an empty string when it
// returned normally; any other exception type passes through and fails the test.
std::string error_of(const std::function<void()>& action) {
  try {
    action();
    return {};
  } catch (const UpdateError& e) {
    return e.what();
  }
}

TEST(ReleaseManifest, ReadsTheReleaseAndItsPlatforms) {
  const auto manifest = parse_release_manifest(kManifest);
  EXPECT_EQ(manifest.version_text, "1.4.0");
  EXPECT_EQ(manifest.notes, "Faster search");
  EXPECT_EQ(manifest.pub_date, "2026-12-01T10:00:00Z");
  ASSERT_EQ(manifest.platforms.size(), 3u);
  EXPECT_EQ(manifest.platforms.at("linux-x86_64").url,
            "https://example.test/korvia-1.4.0-x86_64.tar.gz");
  EXPECT_EQ(manifest.platforms.at("linux-x86_64").signature, "c2ln");
}

TEST(ReleaseManifest, OffersOnlyANewerReleaseWithASafeDownload) {
  const auto manifest = parse_release_manifest(kManifest);
  // Dereferences the optional without a check, so each literal passed here must parse as a
  // semantic version.
  const auto running = [](const char* text) { return *parse_semantic_version(text); };

  const auto offered = newer_release(manifest, running("1.3.9"), "linux-x86_64");
  ASSERT_TRUE(offered);
  EXPECT_EQ(offered->url, "https://example.test/korvia-1.4.0-x86_64.tar.gz");
  // A prerelease of 1.4.0 ranks below 1.4.0, so the release is still offered. Build metadata does
  // not raise precedence, so 1.4.0+local equals 1.4.0 and nothing is offered.
  EXPECT_TRUE(newer_release(manifest, running("1.4.0-rc.2"), "linux-x86_64"));
  EXPECT_FALSE(newer_release(manifest, running("1.4.0"), "linux-x86_64"));
  EXPECT_FALSE(newer_release(manifest, running("1.4.0+local"), "linux-x86_64"));
  EXPECT_FALSE(newer_release(manifest, running("2.0.0"), "linux-x86_64"));

  // Running 1.0.0 makes the manifest's release newer, so the platform's entry is checked, and the
  // faulty one raises an UpdateError that names its platform.
  EXPECT_EQ(error_of([&] { newer_release(manifest, running("1.0.0"), "linux-aarch64"); }),
            "The update manifest's download address for linux-aarch64 is not an HTTPS address.");
  EXPECT_EQ(error_of([&] { newer_release(manifest, running("1.0.0"), "linux-riscv64"); }),
            "The update manifest has no signature for linux-riscv64.");
  EXPECT_EQ(error_of([&] { newer_release(manifest, running("1.0.0"), "linux-mips"); }),
            "The update manifest has no download for linux-mips.");
  // Nothing newer: a platform missing from the manifest does not matter.
  EXPECT_FALSE(newer_release(manifest, running("1.4.0"), "linux-mips"));
}

TEST(ReleaseManifest, MalformedManifestsNameTheirFault) {
  struct Case {
    const char* json;
    const char* error_start;
  };
  // Only the start of each message is compared, because the JSON parse error adds the parser's own
  // detail after the colon. A missing version is reported as the empty text "".
  const Case cases[] = {
      {"", "The update manifest is not valid JSON: "},
      {"{\"version\": ", "The update manifest is not valid JSON: "},
      {"[1, 2]", "The update manifest is not a JSON object."},
      {R"({"platforms": {}})", "The update manifest's version \"\" is not a semantic version."},
      {R"({"version": "1.4", "platforms": {}})",
       "The update manifest's version \"1.4\" is not a semantic version."},
      {R"({"version": 2, "platforms": {}})", "The update manifest's \"version\" is not text."},
      {R"({"version": "1.4.0"})", "The update manifest has no \"platforms\" object."},
      {R"({"version": "1.4.0", "platforms": []})",
       "The update manifest has no \"platforms\" object."},
      {R"({"version": "1.4.0", "notes": 5, "platforms": {}})",
       "The update manifest's \"notes\" is not text."},
  };
  for (const auto& c : cases) {
    const auto error = error_of([&] { parse_release_manifest(c.json); });
    EXPECT_TRUE(error.starts_with(c.error_start)) << c.json << " gave: " << error;
  }
}

}  // namespace
}  // namespace korvia::testing

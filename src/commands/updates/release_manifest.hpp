#pragma once
// The release manifest ("latest.json"): the newest release's version, notes and date, and per
// platform the address of its program tree and that tree's minisign signature.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "commands/updates/semantic_version.hpp"

namespace korvia::commands::updates {

struct ReleaseArtifact {
  std::string url;
  std::string signature;
};

struct ReleaseManifest {
  std::string version_text;
  SemanticVersion version;
  std::string notes;
  std::string pub_date;
  std::map<std::string, ReleaseArtifact, std::less<>> platforms;
};

// Throws UpdateError with a message naming what is wrong.
ReleaseManifest parse_release_manifest(std::string_view json);

// The manifest key of the machine this program was built for, such as "linux-x86_64".
std::string_view current_platform();

// The artifact to install when the manifest offers a release newer than `running`; nullopt when
// it does not. Throws UpdateError when a newer release has no valid artifact for `platform`.
std::optional<ReleaseArtifact> newer_release(const ReleaseManifest& manifest,
                                             const SemanticVersion& running,
                                             std::string_view platform);

}  // namespace korvia::commands::updates

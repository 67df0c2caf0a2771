/*
 * Reads the JSON release manifest into a ReleaseManifest and decides whether it offers a newer
 * build for this machine. Parsing is strict about the top level, the version and the types of text
 * fields, but lenient about individual platform entries. newer_release then applies the download
 * checks (an HTTPS address and a signature present) only to the entry that will be used.
 */
#include "commands/updates/release_manifest.hpp"

#include <nlohmann/json.hpp>

#include "commands/updates/update_error.hpp"

namespace korvia::commands::updates {
namespace {

// A missing key or a JSON null reads as empty text; any other non-string value is an error rather
// than being converted.
std::string optional_text(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  if (!it->is_string()) {
    throw UpdateError(std::string("The update manifest's \"") + key + "\" is not text.");
  }
  return it->get<std::string>();
}

}  // namespace

ReleaseManifest parse_release_manifest(std::string_view json) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(json);
  } catch (const nlohmann::json::parse_error& e) {
    throw UpdateError(std::string("The update manifest is not valid JSON: ") + e.what());
  }
  if (!document.is_object()) throw UpdateError("The update manifest is not a JSON object.");

  ReleaseManifest manifest;
  manifest.version_text = optional_text(document, "version");
  // The raw version text stays in the manifest for messages, next to the parsed version.
  const auto version = parse_semantic_version(manifest.version_text);
  if (!version) {
    throw UpdateError("The update manifest's version \"" + manifest.version_text +
                      "\" is not a semantic version.");
  }
  manifest.version = *version;
  manifest.notes = optional_text(document, "notes");
  manifest.pub_date = optional_text(document, "pub_date");

  const auto platforms = document.find("platforms");
  if (platforms == document.end() || !platforms->is_object()) {
    throw UpdateError("The update manifest has no \"platforms\" object.");
  }
  for (const auto& [name, entry] : platforms->items()) {
    // Non-object entries are skipped, and a missing or non-string url or signature stays empty;
    // newer_release rejects those only for the platform actually chosen.
    if (!entry.is_object()) continue;
    ReleaseArtifact artifact;
    const auto url = entry.find("url");
    const auto signature = entry.find("signature");
    if (url != entry.end() && url->is_string()) artifact.url = url->get<std::string>();
    if (signature != entry.end() && signature->is_string()) {
      artifact.signature = signature->get<std::string>();
    }
    manifest.platforms.emplace(name, std::move(artifact));
  }
  return manifest;
}

// Chosen at compile time from the target architecture, so each build looks up only its own
// download.
std::string_view current_platform() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-unknown";
#endif
}

std::optional<ReleaseArtifact> newer_release(const ReleaseManifest& manifest,
                                             const SemanticVersion& running,
                                             std::string_view platform) {
  // An equal or older version answers nothing before the platform lookup, so a manifest lacking
  // this platform is an error only when it is newer.
  if (compare_versions(manifest.version, running) <= 0) return std::nullopt;
  const auto it = manifest.platforms.find(platform);
  if (it == manifest.platforms.end()) {
    throw UpdateError("The update manifest has no download for " + std::string(platform) + ".");
  }
  const ReleaseArtifact& artifact = it->second;
  // Downloads are only ever fetched over HTTPS, whatever the manifest says.
  if (!artifact.url.starts_with("https://")) {
    throw UpdateError("The update manifest's download address for " + std::string(platform) +
                      " is not an HTTPS address.");
  }
  if (artifact.signature.empty()) {
    throw UpdateError("The update manifest has no signature for " + std::string(platform) + ".");
  }
  return artifact;
}

}  // namespace korvia::commands::updates

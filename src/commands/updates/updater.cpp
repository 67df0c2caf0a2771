/*
 * Carries out an update check and an install. A check returns early when updates are off, parses
 * the key and the running version, fetches the manifest under a size cap, and only when a newer
 * release exists downloads it, verifies its signature and stores it in PendingUpdate. An install
 * takes that stored update, verifies it again and replaces the program tree.
 */
#include "commands/updates/updater.hpp"

#include <span>
#include <string_view>

#include "commands/updates/minisign.hpp"
#include "commands/updates/program_tree.hpp"
#include "commands/updates/release_manifest.hpp"
#include "commands/updates/update_error.hpp"

namespace korvia::commands::updates {
namespace {

// Manifests are small; anything this large is not one.
constexpr std::uint64_t kMaxManifestBytes = 1024 * 1024;

// Key and signature are parsed on every call, so check and install each verify against the
// settings as they are at that moment.
void verify(const UpdateSettings& settings, const std::string& signature,
            std::span<const unsigned char> bytes) {
  verify_signature(parse_public_key(settings.public_key), parse_signature(signature), bytes);
}

}  // namespace

CheckResult Updater::check() {
  // Being disabled is an answer, not an error.
  if (!updates_disabled_reason(settings_).empty()) return {CheckStatus::Disabled, {}};
  // The key is read first, so a build with a broken key fails before touching the network.
  parse_public_key(settings_.public_key);
  const auto running = parse_semantic_version(settings_.running_version);
  if (!running) {
    throw UpdateError("This build's version “" + settings_.running_version +
                      "” is not a semantic version.");
  }

  // fetch_ is supplied by the caller; the manifest may be at most 1 MiB.
  const auto manifest_bytes = fetch_(settings_.manifest_url, kMaxManifestBytes);
  // The downloaded bytes are read as text in place, without a copy.
  const auto manifest = parse_release_manifest(std::string_view(
      reinterpret_cast<const char*>(manifest_bytes.data()), manifest_bytes.size()));
  const auto artifact = newer_release(manifest, *running, current_platform());
  // No newer release leaves any earlier pending update untouched.
  if (!artifact) return {CheckStatus::UpToDate, {}};

  auto bytes = fetch_(artifact->url, settings_.max_download_bytes);
  verify(settings_, artifact->signature, bytes);
  // This is reached only when verification has not thrown, so a bad download never replaces a good
  // pending one.
  pending_.replace({manifest.version_text, manifest.notes, artifact->signature, std::move(bytes)});
  return {CheckStatus::Ready, manifest.version_text};
}

std::filesystem::path Updater::install() {
  // The update is taken out first, so it is gone even when verifying or replacing fails
  // afterwards.
  auto update = pending_.take();
  if (!update) throw UpdateError("No update has been downloaded.");
  // Checked again right before the tree is overwritten.
  verify(settings_, update->signature, update->bytes);
  return replace_program_tree(settings_.program_dir, update->bytes);
}

}  // namespace korvia::commands::updates

// The store loaders with hostile files: recent-files.json, positions.json and the plaintext of
// signatures.dat (read through an identity protection, so every byte reaches the parser). What
// loads must keep the stores' rules and write back to the same content.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "base/errors.hpp"
#include "base/path_rules.hpp"
#include "stores/position_store.hpp"
#include "stores/recent_store.hpp"
#include "stores/signature_store.hpp"

namespace {

// Turns a broken store rule into an exception, which libFuzzer reports as a crash together with
// the input that caused it.
void check(bool holds, const char* rule) {
  if (!holds) throw std::logic_error(rule);
}

// mkdtemp fills in the XXXXXX and creates the folder on the first call only. Every run reuses it,
// overwriting the same three files.
const std::filesystem::path& folder() {
  static const std::filesystem::path made = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvia-fuzz-XXXXXX").string();
    return std::filesystem::path(::mkdtemp(pattern.data()));
  }();
  return made;
}

void put(const std::filesystem::path& file, const std::string& prefix, const std::uint8_t* data,
         std::size_t size) {
  // Truncation keeps bytes from a longer earlier input from trailing the current one. The prefix
  // is written before the raw input.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << prefix;
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvia::stores;
  const std::filesystem::path recent_file = folder() / "recent-files.json";
  put(recent_file, "", data, size);
  // Whatever loads must keep the store's rules: no more than kMaxRecentFiles entries, each with a
  // PDF path, and a non-empty list must read back equal after to_json and parse_recent_data.
  const std::vector<RecentFile> recent = RecentStore(recent_file).list();
  check(recent.size() <= kMaxRecentFiles, "at most 20 recent files");
  for (const RecentFile& file : recent) check(korvia::is_pdf_path(file.path), "PDF paths only");
  if (!recent.empty()) {
    check(parse_recent_data(nlohmann::json{{"files", to_json(recent)}}) == recent,
          "recent files read back as written");
  }

  const std::filesystem::path positions_file = folder() / "positions.json";
  put(positions_file, "", data, size);
  PositionStore positions(positions_file);
  (void)positions.get("key");

  const std::filesystem::path signatures_file = folder() / "signatures.dat";
  // The fixed six-byte prefix is written ahead of the input, so the input stands in the part of
  // the file after it.
  put(signatures_file, std::string("KVSIG\x01", 6), data, size);
  // Both protection functions copy bytes unchanged, so the file's bytes after the prefix are the
  // plaintext the parser sees.
  SignatureStore signatures(
      signatures_file,
      [](std::span<const std::uint8_t> plain) { return std::vector<std::uint8_t>(plain.begin(), plain.end()); },
      [](std::span<const std::uint8_t> blob) {
        korvia::platform::SecureBytes plain(blob.size());
        std::copy(blob.begin(), blob.end(), plain.data());
        return plain;
      });
  // A refused file ends with HostError and is accepted. A list that did load must survive
  // serialize_store_data and parse_store_data with the same number of entries.
  try {
    const std::vector<SavedSignature> saved = signatures.list();
    const std::optional<std::vector<SavedSignature>> again =
        parse_store_data(serialize_store_data(saved));
    check(again && again->size() == saved.size(), "signatures read back as written");
  } catch (const korvia::HostError&) {
    // A damaged file is refused with the store's text.
  }
  return 0;
}

/*
 * Stores saved signatures as one protected file and keeps none in memory. Every command takes
 * lock_, reads the whole file, checks the "KVSIG" header and version byte, unprotects the rest and
 * parses the JSON, then changes the list and writes it all back. write() serializes into a
 * SecretString, protects it, puts the header in front and replaces the file atomically. An empty
 * list is stored as no file at all. Plaintext copies are wiped as soon as they are no longer
 * needed, on both the success and the error paths. A busy or poisoned lock gives "Signature store
 * busy." instead.
 */
#include "stores/signature_store.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "base/bytes.hpp"
#include "base/files.hpp"
#include "base/json_limits.hpp"
#include "base/os_error.hpp"
#include "base/secret.hpp"
#include "stores/clock.hpp"
#include "stores/json_file.hpp"
#include "stores/signature_name.hpp"

namespace korvia::stores {
namespace {

constexpr char kMagic[] = "KVSIG";
constexpr std::size_t kMagicSize = 5;
constexpr std::uint8_t kFormatVersion = 1;

constexpr char kBusy[] = "Signature store busy.";
constexpr char kNotReadable[] = "The saved signatures file is not readable.";
constexpr char kNoName[] = "Give the signature a name.";

// The counter is shared by every store in the process, so two ids made in the same nanosecond
// still differ, as in "sig-<ns>-0" and "sig-<ns>-1".
std::string make_id() {
  static std::atomic<std::uint64_t> sequence{0};
  return "sig-" + std::to_string(now_ns()) + "-" + std::to_string(sequence.fetch_add(1));
}

// A name that cleans to nothing, such as "   ", or that is not valid UTF-8, becomes the
// user-facing "Give the signature a name."
std::string clean_name_or_throw(const std::string& name) {
  std::optional<std::string> cleaned = clean_signature_name(name);
  if (!cleaned) throw HostError(kNoName);
  return *cleaned;
}

// Appends a string as JSON text without leaving a plaintext copy behind.
void dump_text(const std::string& text, SecretString& out) {
  // Going through a json value gives the same quoting and escaping as the rest of the dump. The
  // temporary's copy is then wiped.
  nlohmann::json value = text;
  dump_secret(value, out);
  wipe_json(value);
}

// The art is measured in its compact form, the same one serialize_store_data writes, and the text
// is wiped right after.
std::size_t compact_size(const nlohmann::json& value) {
  SecretString text;
  dump_secret(value, text);
  const std::size_t size = text.size();
  wipe_chars(text);
  return size;
}

// Wipes what a parsed tree still holds when it goes, whichever way parsing ends.
struct WipeOnExit {
  // This holds a reference, so it must be declared after the tree it guards; reverse destruction
  // order then wipes the tree before the tree itself is destroyed.
  nlohmann::json& value;
  ~WipeOnExit() { wipe_json(value); }
};

}  // namespace

nlohmann::json to_json(const SavedSignature& signature) {
  return nlohmann::json{{"id", signature.id},
                        {"name", signature.name},
                        {"createdAt", signature.created_at},
                        {"art", signature.art}};
}

nlohmann::json to_json(const std::vector<SavedSignature>& signatures) {
  nlohmann::json array = nlohmann::json::array();
  for (const SavedSignature& signature : signatures) array.push_back(to_json(signature));
  return array;
}

SecretString serialize_store_data(const std::vector<SavedSignature>& signatures) {
  // The JSON is assembled piece by piece so that no plain std::string ever holds the full
  // plaintext; createdAt is written as a plain decimal.
  SecretString text = "{\"signatures\":[";
  for (std::size_t i = 0; i < signatures.size(); ++i) {
    const SavedSignature& signature = signatures[i];
    if (i > 0) text += ',';
    text += "{\"id\":";
    dump_text(signature.id, text);
    text += ",\"name\":";
    dump_text(signature.name, text);
    text += ",\"createdAt\":";
    text += std::to_string(signature.created_at);
    text += ",\"art\":";
    dump_secret(signature.art, text);
    text += '}';
  }
  text += "]}";
  return text;
}

void wipe_signatures(std::vector<SavedSignature>& signatures) {
  for (SavedSignature& signature : signatures) {
    wipe_chars(signature.id);
    wipe_chars(signature.name);
    wipe_json(signature.art);
  }
}

std::optional<std::vector<SavedSignature>> parse_store_data(std::string_view text) {
  // Text nested deeper than json_depth_within allows is refused before any tree is built.
  if (!json_depth_within(text)) return std::nullopt;
  // Exceptions are off, so bad text gives a discarded value instead of throwing.
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  WipeOnExit wipe{value};
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  const auto list = value.find("signatures");
  if (list == value.end() || !list->is_array()) return std::nullopt;
  std::vector<SavedSignature> signatures;
  for (nlohmann::json& entry : *list) {
    // Unlike the recent list, one malformed entry rejects the whole file, and read() then throws
    // kNotReadable.
    if (!entry.is_object()) return std::nullopt;
    const auto id = entry.find("id");
    const auto name = entry.find("name");
    const auto created_at = entry.find("createdAt");
    const auto art = entry.find("art");
    if (id == entry.end() || !id->is_string() || name == entry.end() || !name->is_string() ||
        created_at == entry.end() || !created_at->is_number_unsigned() || art == entry.end() ||
        !art->is_object()) {
      return std::nullopt;
    }
    // The art is moved out, so the tree's copy is left empty. The id and name are copied, and
    // WipeOnExit wipes the tree's copies of them.
    signatures.push_back({id->get<std::string>(), name->get<std::string>(),
                          created_at->get<std::uint64_t>(), std::move(*art)});
  }
  return signatures;
}

SignatureStore::SignatureStore(std::filesystem::path file, platform::ProtectFn protect,
                               platform::UnprotectFn unprotect)
    : file_(std::move(file)), protect_(std::move(protect)), unprotect_(std::move(unprotect)) {}

// This turns "signatures.dat" into "signatures.dat.tmp".
std::filesystem::path SignatureStore::temporary_file() const {
  std::filesystem::path temporary = file_;
  temporary.replace_extension("dat.tmp");
  return temporary;
}

std::vector<SavedSignature> SignatureStore::read() const {
  std::string bytes;
  try {
    bytes = read_whole_file(file_, kMaxSignatureFileBytes);
  } catch (const FileError& error) {
    // A missing file means no saved signatures; any other FileError, including one from the size
    // cap, goes to the caller.
    if (error.err() == ENOENT) return {};
    throw;
  }
  // At least 6 bytes are needed: the 5 magic bytes plus the version byte, which must equal 1.
  if (bytes.size() < kMagicSize + 1 || std::memcmp(bytes.data(), kMagic, kMagicSize) != 0 ||
      bytes[kMagicSize] != kFormatVersion) {
    throw HostError(kNotReadable);
  }
  platform::SecureBytes plain;
  try {
    plain = unprotect_(bytes_view(bytes).subspan(kMagicSize + 1));
  } catch (const platform::DataProtectionError& error) {
    throw HostError(std::string("Could not decrypt the saved signatures (") + error.what() + ").");
  }
  // `text` only views `plain`, so `plain` must outlive the parse; the signatures returned hold
  // their own copies.
  const std::string_view text(reinterpret_cast<const char*>(plain.data()), plain.size());
  std::optional<std::vector<SavedSignature>> signatures = parse_store_data(text);
  if (!signatures) throw HostError(kNotReadable);
  return std::move(*signatures);
}

void SignatureStore::delete_files() const {
  for (const std::filesystem::path& path : {file_, temporary_file()}) {
    // Both the file and any leftover temporary are removed. A missing one counts as removed; any
    // other failure stops and throws the OS error text.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw HostError(os_error_text(errno));
  }
}

void SignatureStore::write(const std::vector<SavedSignature>& signatures) const {
  // read() turns the missing file back into an empty list through ENOENT.
  if (signatures.empty()) {
    delete_files();
    return;
  }
  std::vector<std::uint8_t> blob;
  {
    SecretString plain = serialize_store_data(signatures);
    try {
      blob = protect_(std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()));
    } catch (const platform::DataProtectionError& error) {
      wipe_chars(plain);
      throw HostError(std::string("Could not encrypt the saved signatures (") + error.what() +
                      ").");
    }
    wipe_chars(plain);
  }
  // The layout is the magic bytes, the version byte, then the protected blob.
  std::vector<std::uint8_t> bytes(kMagic, kMagic + kMagicSize);
  bytes.push_back(kFormatVersion);
  bytes.insert(bytes.end(), blob.begin(), blob.end());

  AtomicWrite how;
  // The first save creates the data folder if it does not exist yet.
  how.create_folders = true;
  write_file_atomically(file_, bytes, how);
}

std::vector<SavedSignature> SignatureStore::list() {
  return lock_.run([&] { return read(); },
                   []() -> std::vector<SavedSignature> { throw HostError(kBusy); });
}

std::vector<SavedSignature> SignatureStore::add(const std::string& name,
                                                const nlohmann::json& art) {
  // Only `type` is checked, and it must be "ink", "text" or "image"; other members are stored as
  // given.
  const auto type = art.is_object() ? art.find("type") : art.end();
  if (!art.is_object() || type == art.end() || !type->is_string() ||
      (*type != "ink" && *type != "text" && *type != "image")) {
    throw HostError("Not a signature.");
  }
  // Size and name are checked before taking the lock, so bad input fails without reading the file.
  // Exactly 1048576 bytes passes; one more byte is refused.
  if (compact_size(art) > kMaxSignatureArtBytes) {
    throw HostError("This signature is too large to save.");
  }
  const std::string cleaned = clean_name_or_throw(name);
  return lock_.run(
      [&] {
        std::vector<SavedSignature> signatures = read();
        // The limit is checked against the count in the file at this moment, not any cached count.
        if (signatures.size() >= kMaxSignatures) {
          throw HostError("You can save up to " + std::to_string(kMaxSignatures) +
                          " signatures. Delete one first.");
        }
        signatures.push_back({make_id(), cleaned, now_ms(), art});
        write(signatures);
        return signatures;
      },
      []() -> std::vector<SavedSignature> { throw HostError(kBusy); });
}

std::vector<SavedSignature> SignatureStore::rename(const std::string& id, const std::string& name) {
  const std::string cleaned = clean_name_or_throw(name);
  return lock_.run(
      [&] {
        std::vector<SavedSignature> signatures = read();
        const auto found = std::find_if(signatures.begin(), signatures.end(),
                                        [&](const SavedSignature& s) { return s.id == id; });
        if (found == signatures.end()) throw HostError("That signature was deleted.");
        found->name = cleaned;
        write(signatures);
        return signatures;
      },
      []() -> std::vector<SavedSignature> { throw HostError(kBusy); });
}

std::vector<SavedSignature> SignatureStore::reorder(const std::vector<std::string>& ids) {
  return lock_.run(
      [&] {
        std::vector<SavedSignature> remaining = read();
        constexpr char kChanged[] = "The signature list changed. Try again.";
        // `ids` must be exactly the current ids in a new order. With [a,b,c] stored, [c,a,b] is
        // written as c,a,b. With [a,a,b], the second a fails because the first was erased from
        // `remaining`.
        if (ids.size() != remaining.size()) throw HostError(kChanged);
        std::vector<SavedSignature> ordered;
        for (const std::string& id : ids) {
          const auto found = std::find_if(remaining.begin(), remaining.end(),
                                          [&](const SavedSignature& s) { return s.id == id; });
          if (found == remaining.end()) throw HostError(kChanged);
          ordered.push_back(std::move(*found));
          remaining.erase(found);
        }
        write(ordered);
        return ordered;
      },
      []() -> std::vector<SavedSignature> { throw HostError(kBusy); });
}

std::vector<SavedSignature> SignatureStore::remove(const std::string& id) {
  return lock_.run(
      [&] {
        std::vector<SavedSignature> signatures = read();
        // erase_if returns how many entries went, so zero means the id is not in the file.
        if (std::erase_if(signatures, [&](const SavedSignature& s) { return s.id == id; }) == 0) {
          throw HostError("That signature was already deleted.");
        }
        write(signatures);
        return signatures;
      },
      []() -> std::vector<SavedSignature> { throw HostError(kBusy); });
}

void SignatureStore::remove_all() {
  // The file is neither read nor decrypted, so this also clears a file that can no longer be read.
  lock_.run([&] { delete_files(); }, [] { throw HostError(kBusy); });
}

}  // namespace korvia::stores

#pragma once
// Saved signatures in one encrypted file, "signatures.dat": "KVSIG", the format version 1, then
// the protected compact JSON {"signatures": [...]}. Nothing is cached: every command reads the
// file and every change rewrites it.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/secret.hpp"
#include "platform/data_protection.hpp"
#include "stores/guarded_lock.hpp"

namespace korvia::stores {

inline constexpr std::size_t kMaxSignatures = 5;
inline constexpr std::size_t kMaxSignatureArtBytes = 1048576;
// Five signatures of the largest art, encrypted, fit well below this.
inline constexpr std::size_t kMaxSignatureFileBytes = 16 * 1048576;

struct SavedSignature {
  std::string id;
  std::string name;
  std::uint64_t created_at = 0;
  nlohmann::json art;
};

nlohmann::json to_json(const SavedSignature& signature);
nlohmann::json to_json(const std::vector<SavedSignature>& signatures);

// The plaintext of the file, compact, keys of each entry in the order id, name, createdAt, art.
SecretString serialize_store_data(const std::vector<SavedSignature>& signatures);
// Overwrites the plaintext the signatures hold, before they are freed.
void wipe_signatures(std::vector<SavedSignature>& signatures);
// Nothing when `text` is not a StoreData object.
std::optional<std::vector<SavedSignature>> parse_store_data(std::string_view text);

class SignatureStore {
 public:
  SignatureStore(std::filesystem::path file, platform::ProtectFn protect,
                 platform::UnprotectFn unprotect);

  // Each throws HostError with the texts the UI layer shows.
  std::vector<SavedSignature> list();
  std::vector<SavedSignature> add(const std::string& name, const nlohmann::json& art);
  std::vector<SavedSignature> rename(const std::string& id, const std::string& name);
  std::vector<SavedSignature> reorder(const std::vector<std::string>& ids);
  std::vector<SavedSignature> remove(const std::string& id);
  void remove_all();

  const std::filesystem::path& file() const { return file_; }

 private:
  std::vector<SavedSignature> read() const;
  void write(const std::vector<SavedSignature>& signatures) const;
  void delete_files() const;
  std::filesystem::path temporary_file() const;

  std::filesystem::path file_;
  platform::ProtectFn protect_;
  platform::UnprotectFn unprotect_;
  GuardedLock lock_;
};

}  // namespace korvia::stores

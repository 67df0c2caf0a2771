#pragma once
// The per-user key of data protection: kept in the desktop's Secret Service when one answers,
// else in a private key file in the data folder.

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>

namespace korvia::platform::linux_layer {

// 256 bits, wiped when released.
class Key {
 public:
  Key() = default;
  Key(const Key& other) = default;
  Key& operator=(const Key& other) = default;
  ~Key();

  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  auto begin() { return bytes_.begin(); }
  auto end() { return bytes_.end(); }
  static constexpr std::size_t size() { return 32; }

 private:
  std::array<std::uint8_t, 32> bytes_{};
};

enum class KeyNeed { Existing, CreateIfMissing };

// Where the key lives. A key file that exists is always used, so data protected while the Secret
// Service was away stays readable once it is back. KORVIA_KEYRING=file skips the Secret Service.
class UserKeyring {
 public:
  static constexpr const char* kKeyFileName = "signatures.key";

  explicit UserKeyring(std::filesystem::path data_dir);

  // Throws DataProtectionError; with KeyNeed::Existing when no key was ever made.
  const Key& key(KeyNeed need);

 private:
  std::filesystem::path data_dir_;
  std::mutex mutex_;
  std::optional<Key> key_;
  bool secret_service_away_ = false;  // asked once without an answer: not asked again
};

}  // namespace korvia::platform::linux_layer

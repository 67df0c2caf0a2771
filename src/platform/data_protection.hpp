#pragma once
// Per-user data protection: bytes encrypted so that only the same user on the same machine can
// read them back, and any change to them is detected.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

namespace korvia::platform {

// Bytes wiped from memory when released. Sized once; never grown (growth would leave copies).
class SecureBytes {
 public:
  SecureBytes() = default;
  explicit SecureBytes(std::size_t size) : bytes_(size) {}
  SecureBytes(SecureBytes&& other) noexcept = default;
  SecureBytes& operator=(SecureBytes&& other) noexcept;
  SecureBytes(const SecureBytes&) = delete;
  SecureBytes& operator=(const SecureBytes&) = delete;
  ~SecureBytes();

  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  std::span<const std::uint8_t> view() const { return bytes_; }
  // Drops the tail after `size` bytes, wiping it first.
  void shrink_to(std::size_t size);

 private:
  void wipe();
  std::vector<std::uint8_t> bytes_;
};

// A protection or unprotection failure. what() is a short reason fit for a user's message; it
// never holds key material.
class DataProtectionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Both throw DataProtectionError.
using ProtectFn = std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t>)>;
using UnprotectFn = std::function<SecureBytes(std::span<const std::uint8_t>)>;

struct DataProtection {
  ProtectFn protect;
  UnprotectFn unprotect;
};

// Protection under this user's key. The key is looked up (or made, on the first protection) in
// the desktop's secret store when one answers, else in a private key file in `data_dir`.
DataProtection user_data_protection(const std::filesystem::path& data_dir);

// Protection under a fixed 32-byte key.
DataProtection data_protection_with_key(std::span<const std::uint8_t, 32> key);

}  // namespace korvia::platform

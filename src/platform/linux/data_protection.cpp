// Authenticated encryption of protected data: XChaCha20-Poly1305 with a random nonce, bound to a
// fixed 33-byte context text. A blob is the 24-byte nonce followed by the ciphertext and its tag.

#include "platform/data_protection.hpp"

#include <sodium.h>

#include <array>
#include <memory>

#include "platform/linux/data_protection_key.hpp"

namespace korvia::platform {
namespace {

// Binds every blob to this program's purpose. Never change it: old files would stop decrypting.
constexpr char kContext[] = "Korvia Viewer saved signatures v1";
// Fails the build if the context text is edited to a different length.
static_assert(sizeof kContext - 1 == 33);

const unsigned char* context_bytes() { return reinterpret_cast<const unsigned char*>(kContext); }
constexpr std::size_t kContextSize = sizeof kContext - 1;
// The nonce fills the first 24 bytes of every blob and the tag adds 16, so a 10-byte plaintext
// gives a 50-byte blob.
constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;

// sodium_init may run any number of times and only a negative result is a failure, so encrypt and
// decrypt both call it first.
void ensure_sodium() {
  if (sodium_init() < 0) throw DataProtectionError("the encryption library could not start");
}

std::vector<std::uint8_t> encrypt(const linux_layer::Key& key,
                                  std::span<const std::uint8_t> plain) {
  ensure_sodium();
  std::vector<std::uint8_t> blob(kNonceSize + plain.size() + kTagSize);
  randombytes_buf(blob.data(), kNonceSize);
  unsigned long long written = 0;
  // The context is passed as additional data: it is authenticated but not stored in the blob, so
  // decryption must supply the same bytes.
  crypto_aead_xchacha20poly1305_ietf_encrypt(blob.data() + kNonceSize, &written, plain.data(),
                                             plain.size(), context_bytes(), kContextSize, nullptr,
                                             blob.data(), key.data());
  blob.resize(kNonceSize + static_cast<std::size_t>(written));
  return blob;
}

SecureBytes decrypt(const linux_layer::Key& key, std::span<const std::uint8_t> blob) {
  ensure_sodium();
  // Anything shorter than nonce plus tag (40 bytes) cannot be a blob; an empty plaintext gives
  // exactly 40.
  if (blob.size() < kNonceSize + kTagSize) throw DataProtectionError("the data is too short");
  // The output is sized for the plaintext before decryption, and the nonce is read from the start
  // of the blob.
  SecureBytes plain(blob.size() - kNonceSize - kTagSize);
  unsigned long long written = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          plain.data(), &written, nullptr, blob.data() + kNonceSize, blob.size() - kNonceSize,
          context_bytes(), kContextSize, blob.data(), key.data()) != 0) {
    throw DataProtectionError("the data was changed or was protected under another key");
  }
  // Trims the buffer to the length the library reports, wiping any unused tail.
  plain.shrink_to(static_cast<std::size_t>(written));
  return plain;
}

}  // namespace

SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept {
  if (this != &other) {
    // The destination's old bytes are wiped before the vector is replaced.
    wipe();
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

SecureBytes::~SecureBytes() { wipe(); }

void SecureBytes::shrink_to(std::size_t size) {
  if (size >= bytes_.size()) return;
  sodium_memzero(bytes_.data() + size, bytes_.size() - size);
  bytes_.resize(size);
}

void SecureBytes::wipe() {
  if (!bytes_.empty()) sodium_memzero(bytes_.data(), bytes_.size());
}

DataProtection user_data_protection(const std::filesystem::path& data_dir) {
  auto keys = std::make_shared<linux_layer::UserKeyring>(data_dir);
  // protect asks for the key with CreateIfMissing and unprotect with Existing, so reading never
  // makes a key. Both lambdas share one keyring and therefore its cached key.
  return DataProtection{[keys](std::span<const std::uint8_t> plain) {
                          return encrypt(keys->key(linux_layer::KeyNeed::CreateIfMissing), plain);
                        },
                        [keys](std::span<const std::uint8_t> blob) {
                          return decrypt(keys->key(linux_layer::KeyNeed::Existing), blob);
                        }};
}

DataProtection data_protection_with_key(std::span<const std::uint8_t, 32> key) {
  // The key is copied into a Key, which wipes itself once the last lambda holding it is released.
  auto fixed = std::make_shared<linux_layer::Key>();
  std::copy(key.begin(), key.end(), fixed->begin());
  return DataProtection{
      [fixed](std::span<const std::uint8_t> plain) { return encrypt(*fixed, plain); },
      [fixed](std::span<const std::uint8_t> blob) { return decrypt(*fixed, blob); }};
}

}  // namespace korvia::platform

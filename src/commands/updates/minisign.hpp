#pragma once
// minisign public keys and signatures, and their verification with libsodium (Ed25519).
//
// A signature is either legacy ("Ed": Ed25519 over the file) or prehashed ("ED": Ed25519 over the
// file's BLAKE2b-512 hash). Its trusted comment is covered by a second, global signature over the
// file signature and the comment.

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace korvia::commands::updates {

struct MinisignPublicKey {
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 32> key{};
};

enum class SignatureAlgorithm { Legacy, Prehashed };

struct MinisignSignature {
  SignatureAlgorithm algorithm = SignatureAlgorithm::Prehashed;
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 64> signature{};
  std::string trusted_comment;
  std::array<unsigned char, 64> global_signature{};
};

// Accepts the public-key file, that file encoded as base64 (as build settings carry it), or its
// key line alone. Throws UpdateError.
MinisignPublicKey parse_public_key(std::string_view text);

// Accepts the signature file or that file encoded as base64 (as release manifests carry it).
// Throws UpdateError.
MinisignSignature parse_signature(std::string_view text);

// Throws UpdateError unless `signature` is by `key`, matches `data` and has an authentic trusted
// comment.
void verify_signature(const MinisignPublicKey& key, const MinisignSignature& signature,
                      std::span<const unsigned char> data);

}  // namespace korvia::commands::updates

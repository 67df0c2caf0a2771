/*
 * Parses minisign key and signature text and checks signatures with libsodium. Both parsers first
 * pass the text through minisign_file_text, which accepts the file as written or wrapped in
 * base64. They then split it into lines and decode fixed-size base64 fields into the structs'
 * arrays. verify_signature checks the key id, then the file signature (over the data or its
 * BLAKE2b digest), and last the global signature that binds the trusted comment.
 */
#include "commands/updates/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "commands/updates/update_error.hpp"

namespace korvia::commands::updates {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// sodium_init answers 1 when the library is already started, so calling this before every use is
// harmless; only a negative answer is a failure.
void ensure_sodium() {
  if (sodium_init() < 0) throw UpdateError("The signature library could not be started.");
}

std::optional<std::vector<unsigned char>> decode_base64(std::string_view text) {
  ensure_sodium();
  // Leaves room for the decoded bytes plus slack: a 56-character key line gets a 45-byte buffer
  // and decodes to 42 bytes.
  std::vector<unsigned char> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Only padded standard base64 is accepted, with nothing ignored: any character left unconsumed,
  // whitespace included, makes the whole text invalid.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

std::string_view trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// Splits on LF and drops a CR before it. A final newline adds no empty line, but blank lines
// inside are kept, so the indexes match the file's lines.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Text given either as it is or base64-encoded: the decoded form is used when it starts like a
// minisign file.
std::optional<std::string> minisign_file_text(std::string_view text) {
  text = trim(text);
  if (text.starts_with(kUntrustedPrefix)) return std::string(text);
  if (const auto decoded = decode_base64(text)) {
    std::string file(decoded->begin(), decoded->end());
    if (file.starts_with(kUntrustedPrefix)) return file;
  }
  return std::nullopt;
}

template <std::size_t N>
void copy_into(std::array<unsigned char, N>& target, const std::vector<unsigned char>& source,
               std::size_t offset) {
  std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(offset), N, target.begin());
}

}  // namespace

MinisignPublicKey parse_public_key(std::string_view text) {
  const UpdateError invalid("The update key of this build is not a valid minisign public key.");
  // Without a file wrapper, the whole trimmed text is taken as the key line; with one, the key is
  // on the second line.
  std::string_view key_line = trim(text);
  const auto file = minisign_file_text(text);
  if (file) {
    const auto lines = lines_of(*file);
    if (lines.size() < 2) throw invalid;
    key_line = trim(lines[1]);
  }
  const auto bytes = decode_base64(key_line);
  // 42 bytes are 2 algorithm bytes, an 8-byte key id and a 32-byte key, which matches the offsets
  // copied below; only the Ed algorithm is accepted.
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') throw invalid;
  MinisignPublicKey key;
  copy_into(key.key_id, *bytes, 2);
  copy_into(key.key, *bytes, 10);
  return key;
}

MinisignSignature parse_signature(std::string_view text) {
  const UpdateError malformed("The update signature is malformed.");
  const auto file = minisign_file_text(text);
  if (!file) throw malformed;
  const auto lines = lines_of(*file);
  // Index 0 is the untrusted comment, 1 the signature, 2 the trusted comment and 3 the global
  // signature.
  if (lines.size() < 4 || !lines[2].starts_with(kTrustedPrefix)) throw malformed;

  const auto signature_bytes = decode_base64(trim(lines[1]));
  // 74 bytes are 2 algorithm bytes, an 8-byte key id and the 64-byte signature.
  if (!signature_bytes || signature_bytes->size() != 74) throw malformed;
  MinisignSignature signature;
  const std::string_view algorithm(reinterpret_cast<const char*>(signature_bytes->data()), 2);
  if (algorithm == "Ed") {
    signature.algorithm = SignatureAlgorithm::Legacy;
  } else if (algorithm == "ED") {
    signature.algorithm = SignatureAlgorithm::Prehashed;
  } else {
    throw UpdateError("The update signature uses an unknown algorithm.");
  }
  copy_into(signature.key_id, *signature_bytes, 2);
  copy_into(signature.signature, *signature_bytes, 10);

  // The comment is kept exactly as it stands after the prefix, trailing spaces included, because
  // the global signature covers these bytes.
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  const auto global_bytes = decode_base64(trim(lines[3]));
  if (!global_bytes || global_bytes->size() != 64) throw malformed;
  copy_into(signature.global_signature, *global_bytes, 0);
  return signature;
}

void verify_signature(const MinisignPublicKey& key, const MinisignSignature& signature,
                      std::span<const unsigned char> data) {
  ensure_sodium();
  // Checked first so that a signature made with another key gets its own message instead of a
  // mismatch.
  if (signature.key_id != key.key_id) {
    throw UpdateError("The update was signed with a different key.");
  }

  std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
  std::span<const unsigned char> message = data;
  // A prehashed signature covers the unkeyed 64-byte BLAKE2b digest of the data, not the data
  // itself.
  if (signature.algorithm == SignatureAlgorithm::Prehashed) {
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    message = digest;
  }
  if (crypto_sign_verify_detached(signature.signature.data(), message.data(), message.size(),
                                  key.key.data()) != 0) {
    throw UpdateError("The update's signature does not match the downloaded file.");
  }

  // The global message is the 64 signature bytes followed by the trusted comment bytes, so
  // altering either one fails this check.
  std::vector<unsigned char> global_message(signature.signature.begin(), signature.signature.end());
  global_message.insert(global_message.end(), signature.trusted_comment.begin(),
                        signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global_message.data(),
                                  global_message.size(), key.key.data()) != 0) {
    throw UpdateError("The update signature's trusted comment is not authentic.");
  }
}

}  // namespace korvia::commands::updates

// Our minisign verifier against keys and signatures made by Debian's minisign.

#include "commands/updates/minisign.hpp"

#include <gtest/gtest.h>

#include <span>

#include "commands/updates/update_error.hpp"
#include "minisign_tool.hpp"

namespace korvia::testing {
namespace {

using commands::updates::parse_public_key;
using commands::updates::parse_signature;
using commands::updates::SignatureAlgorithm;
using commands::updates::UpdateError;
using commands::updates::verify_signature;

// Views the bytes of `text` without copying, for the verifier's byte-span parameter.
std::span<const unsigned char> bytes_of(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// The error text of verifying `signature_text` for `data` with `key_text`; empty when it verifies.
std::string verify_error(const std::string& key_text, const std::string& signature_text,
                         const std::string& data) {
  // Parsing errors and verification errors are both UpdateErrors, so either kind ends up as the
  // returned text.
  try {
    verify_signature(parse_public_key(key_text), parse_signature(signature_text), bytes_of(data));
    return {};
  } catch (const UpdateError& e) {
    return e.what();
  }
}

class Minisign : public ::testing::Test {
 protected:
  void SetUp() override {
    // The keys are made by running minisign; without it every test of this fixture is skipped.
    if (!key_.generated()) GTEST_SKIP() << "minisign is not installed";
    write_file(artifact_, data_);
  }
  TempDir dir_;
  MinisignKey key_{dir_ / "key"};
  MinisignKey other_key_{dir_ / "other"};
  std::filesystem::path artifact_ = dir_ / "korvia-viewer.tar.gz";
  // The length 31 covers the whole literal, so the zero byte and the text after it are kept; 5000
  // more bytes follow.
  std::string data_ = std::string("program tree \0 with a zero byte", 31) + std::string(5000, 'x');
};

TEST_F(Minisign, VerifiesBothSignatureFormsInEveryEncoding) {
  // Signs once in each form, legacy and prehashed, and checks that the parser tells them apart.
  for (const bool legacy : {false, true}) {
    const auto signature = key_.sign(artifact_, legacy);
    ASSERT_FALSE(signature.empty());
    EXPECT_EQ(parse_signature(signature).algorithm,
              legacy ? SignatureAlgorithm::Legacy : SignatureAlgorithm::Prehashed);
    const auto key_file = key_.public_key_file();
    // The key file without its first line, that is, the bare key line.
    const auto key_line = key_file.substr(key_file.find('\n') + 1);
    // The key is accepted as the whole file, as that file in base64, or as the key line alone; the
    // signature as is or in base64: six pairs per form.
    for (const auto& key : {key_file, base64_of(key_file), key_line}) {
      for (const auto& sig : {signature, base64_of(signature)}) {
        EXPECT_EQ(verify_error(key, sig, data_), "") << "legacy " << legacy << " key " << key;
      }
    }
  }
}

TEST_F(Minisign, RejectsWhatWasNotSignedByTheKey) {
  for (const bool legacy : {false, true}) {
    const auto signature = key_.sign(artifact_, legacy);
    ASSERT_FALSE(signature.empty());
    auto tampered = data_;
    // Byte 100 lies in the run of x characters; one flipped bit must break the match.
    tampered[100] ^= 0x01;
    EXPECT_EQ(verify_error(key_.public_key_file(), signature, tampered),
              "The update's signature does not match the downloaded file.");
    // Dropping the last byte must also fail, so the whole file is covered.
    EXPECT_EQ(verify_error(key_.public_key_file(), signature, data_.substr(0, data_.size() - 1)),
              "The update's signature does not match the downloaded file.");
    // A signature from the other key is reported as a different key, not as a mismatch of the
    // data.
    EXPECT_EQ(verify_error(other_key_.public_key_file(), signature, data_),
              "The update was signed with a different key.");

    // The trusted comment is covered by the global signature: changing it must be noticed.
    auto forged = signature;
    // The signature made by MinisignKey carries this text in its trusted comment; the assertion
    // makes sure the forgery below really changes it.
    const auto comment = forged.find("release test");
    ASSERT_NE(comment, std::string::npos);
    // Replaces 12 characters with 12, so only the content of the trusted comment changes, not the
    // layout.
    forged.replace(comment, 12, "release tesT");
    EXPECT_EQ(verify_error(key_.public_key_file(), forged, data_),
              "The update signature's trusted comment is not authentic.");
  }
}

TEST_F(Minisign, OtherKeyWithTheSameKeyIdIsRejectedBySignature) {
  // A key id is only a hint: a different key that claims the signer's id must still fail.
  const auto signature = key_.sign(artifact_);
  auto claimed = parse_public_key(other_key_.public_key_file());
  // Copies the signer's key id into the other key, so only the signature check can reject it.
  claimed.key_id = parse_public_key(key_.public_key_file()).key_id;
  EXPECT_THROW(verify_signature(claimed, parse_signature(signature), bytes_of(data_)), UpdateError);
}

TEST(MinisignParsing, MalformedInputsGiveClearErrors) {
  // A key line and signature lines in minisign's text form, used for parsing only; parsing checks
  // layout and never verifies.
  const std::string key_line = "RWSi0j7LzcV2Vems5OFq40lhCpr+NyPRD9Se0Dg8IbAzSjdvCzBaaVJz";
  const std::string good_sig_line =
      "RUSi0j7LzcV2VW/"
      "FZE1ZibCj5aAAyEN1AFKOVDPUU1rletGh925J0uHKMRaue1HA7FKPW4yLR8PK7Om9CDfNDnlx7+5IjMDSAgg=";
  const std::string global =
      "YzFlyratYmYV7i3gqt4mLN3yTwOqMkHP/qSYzmwUttCnY0qwbkrye6GR0ih/vZoOGn+sRmZC/6KlqnnW2niRBA==";
  EXPECT_NO_THROW(parse_public_key(key_line));
  // Empty, blank, arbitrary text, a key cut to 40 characters and a comment with no key line must
  // all fail with the same message.
  for (const std::string& key : std::vector<std::string>{
           "", "   ", "not a key", key_line.substr(0, 40), "untrusted comment: only a comment\n",
           // Right length, but "Ex" is no key algorithm.
           "RXhi0j7LzcV2Vems5OFq40lhCpr+NyPRD9Se0Dg8IbAzSjdvCzBaaVJz"}) {
    try {
      parse_public_key(key);
      ADD_FAILURE() << "accepted key " << key;
    } catch (const UpdateError& e) {
      EXPECT_STREQ(e.what(), "The update key of this build is not a valid minisign public key.");
    }
  }

  const std::string head = "untrusted comment: signature from minisign secret key\n";
  // An untrusted comment line, the signature line, the trusted comment line and the global
  // signature parse even though the comment "x" was never signed.
  EXPECT_NO_THROW(parse_signature(head + good_sig_line + "\ntrusted comment: x\n" + global));
  struct Case {
    std::string text;
    std::string error;
  };
  // Missing lines, a trusted comment line without its prefix, and a signature or global signature
  // cut short are all malformed; only a well-formed line with an unknown algorithm gets its own
  // message.
  const std::vector<Case> cases = {
      {"", "The update signature is malformed."},
      {"garbage", "The update signature is malformed."},
      {head + good_sig_line + "\n", "The update signature is malformed."},
      {head + good_sig_line + "\nno trusted comment\n" + global,
       "The update signature is malformed."},
      {head + good_sig_line.substr(8) + "\ntrusted comment: x\n" + global,
       "The update signature is malformed."},
      {head + good_sig_line + "\ntrusted comment: x\n" + global.substr(4),
       "The update signature is malformed."},
      // "Ex" in place of "ED".
      {head + "RXhi" + good_sig_line.substr(4) + "\ntrusted comment: x\n" + global,
       "The update signature uses an unknown algorithm."},
  };
  for (const auto& c : cases) {
    try {
      parse_signature(c.text);
      ADD_FAILURE() << "accepted signature " << c.text;
    } catch (const UpdateError& e) {
      EXPECT_EQ(e.what(), c.error) << c.text;
    }
  }
}

}  // namespace
}  // namespace korvia::testing

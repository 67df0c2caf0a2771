// Per-user data protection: encryption round trips, tampering, keys kept in a private key file,
// and a missing Secret Service that must not stall the caller.

#include "platform/data_protection.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "stores/signature_store.hpp"
#include "temp_dir.hpp"

namespace korvia::platform {
namespace {

using testing::read_file;
using testing::TempDir;

// Views the string's bytes without copying, so the span is valid only while the string lives.
std::span<const std::uint8_t> bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string text(const SecureBytes& plain) {
  return std::string(reinterpret_cast<const char*>(plain.data()), plain.size());
}

// Returns the message of the DataProtectionError that action throws. If action returns normally,
// the test is marked failed and an empty string comes back, and any other exception escapes.
std::string failure_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const DataProtectionError& error) {
    return error.what();
  }
  ADD_FAILURE() << "no error";
  return {};
}

mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // Only the permission bits are kept, so modes compare directly with 0700 and 0600.
  return info.st_mode & 0777;
}

TEST(FixedKey, RoundTripAndTampering) {
  // The key's first byte is 42 and the other 31 are zero.
  const std::array<std::uint8_t, 32> key{42};
  const DataProtection protection = data_protection_with_key(key);
  const std::string message = R"({"signatures":[]})";
  const std::vector<std::uint8_t> blob = protection.protect(bytes(message));
  // Each blob is 40 bytes (24 + 16) longer than its message, so the 39-byte input below is one
  // short of even an empty message's blob.
  EXPECT_EQ(blob.size(), message.size() + 24 + 16);
  EXPECT_EQ(text(protection.unprotect(blob)), message);
  // Two protections of the same message must differ, because each draws a new nonce.
  EXPECT_NE(protection.protect(bytes(message)), blob) << "a fresh nonce every time";
  EXPECT_EQ(text(protection.unprotect(protection.protect(bytes("")))), "");

  // Flipping the high bit of the first byte, a middle byte or the last byte must fail with the
  // same message as a wrong key.
  for (const std::size_t position : {std::size_t{0}, std::size_t{30}, blob.size() - 1}) {
    std::vector<std::uint8_t> altered = blob;
    altered[position] ^= 0x80;
    EXPECT_EQ(failure_of([&] { protection.unprotect(altered); }),
              "the data was changed or was protected under another key");
  }
  EXPECT_EQ(failure_of([&] { protection.unprotect(std::vector<std::uint8_t>(39)); }),
            "the data is too short");
  const std::array<std::uint8_t, 32> other{43};
  EXPECT_EQ(failure_of([&] { data_protection_with_key(other).unprotect(blob); }),
            "the data was changed or was protected under another key");
}

class KeyFile : public ::testing::Test {
 protected:
  // Each test in this fixture sets KORVIA_KEYRING to file and clears it afterwards, which leads
  // the key into the signatures.key file that the tests inspect.
  void SetUp() override { ::setenv("KORVIA_KEYRING", "file", 1); }
  void TearDown() override { ::unsetenv("KORVIA_KEYRING"); }
  TempDir dir_;
};

TEST_F(KeyFile, MadeOnFirstProtectionInAPrivateFolder) {
  const auto data = dir_ / "config" / "app.korvia.Viewer";
  const DataProtection protection = user_data_protection(data);
  // Unprotecting before any key exists fails and creates neither the folder nor a key; only
  // protect makes them.
  EXPECT_EQ(failure_of([&] { protection.unprotect(std::vector<std::uint8_t>(60)); }),
            "no key was found for this user");
  EXPECT_FALSE(std::filesystem::exists(data)) << "reading makes no key";

  const std::vector<std::uint8_t> blob = protection.protect(bytes("secret words"));
  // protect created the missing folder chain with mode 0700, holding nothing but a 32-byte key
  // file with mode 0600.
  EXPECT_EQ(mode_of(data), 0700u);
  EXPECT_EQ(mode_of(data / "signatures.key"), 0600u);
  EXPECT_EQ(std::filesystem::file_size(data / "signatures.key"), 32u);
  EXPECT_EQ(testing::folder_entries(data), std::vector<std::string>{"signatures.key"});

  // A new process over the same folder reads the same key.
  EXPECT_EQ(text(user_data_protection(data).unprotect(blob)), "secret words");
}

TEST_F(KeyFile, DamagedKeyFileIsReportedAndKept) {
  std::filesystem::create_directories(dir_.path());
  // A 5-byte key file cannot be a 32-byte key. protect refuses it and leaves the file unchanged
  // instead of replacing it.
  testing::write_file(dir_ / "signatures.key", "short");
  const DataProtection protection = user_data_protection(dir_.path());
  EXPECT_EQ(failure_of([&] { protection.protect(bytes("x")); }), "the key file is damaged");
  EXPECT_EQ(read_file(dir_ / "signatures.key"), "short");
}

// The file the signature store really writes holds neither the key nor any plaintext, and a
// failure's message does not hold the key.
TEST_F(KeyFile, StoredBytesHoldNeitherKeyNorPlaintext) {
  const DataProtection protection = user_data_protection(dir_.path());
  // The store gets the protect and unprotect functions, so everything it writes to signatures.dat
  // passes through encryption.
  stores::SignatureStore store(dir_ / "signatures.dat", protection.protect, protection.unprotect);
  store.add("Alice Plaintext", {{"type", "text"}, {"text", "handwritten words"}});
  const std::string stored = read_file(dir_ / "signatures.dat");
  const std::string key = read_file(dir_ / "signatures.key");
  ASSERT_EQ(key.size(), 32u);
  ASSERT_GT(stored.size(), 6u);
  // The raw key, the stored name, the stored text and the word signatures from the JSON plaintext
  // must each be absent from the file.
  for (const std::string& secret : {key, std::string("Alice Plaintext"),
                                    std::string("handwritten words"), std::string("signatures")}) {
    EXPECT_EQ(stored.find(secret), std::string::npos) << secret;
  }
  const std::string message =
      failure_of([&] { protection.unprotect(std::vector<std::uint8_t>(50)); });
  EXPECT_EQ(message.find(key), std::string::npos);
}

// With no Secret Service reachable the key goes to the key file.
TEST(SecretServiceAbsent, FallsBackToTheKeyFile) {
  ::unsetenv("KORVIA_KEYRING");
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvia-test-bus", 1);
  TempDir dir;
  // With the keyring variable cleared and the session bus pointed at a socket path that does not
  // exist, protect must still finish and write signatures.key. A second instance then reads that
  // key back.
  const DataProtection protection = user_data_protection(dir.path());
  const std::vector<std::uint8_t> blob = protection.protect(bytes("fallback"));
  EXPECT_TRUE(std::filesystem::exists(dir / "signatures.key"));
  EXPECT_EQ(text(user_data_protection(dir.path()).unprotect(blob)), "fallback");
}

}  // namespace
}  // namespace korvia::platform

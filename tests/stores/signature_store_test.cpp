// The encrypted signature store on real files, with the key-file protection of this user.

#include "stores/signature_store.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>

#include "platform/data_protection.hpp"
#include "stores/signature_name.hpp"
#include "temp_dir.hpp"

namespace korvia::stores {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Builds ink art that passes the store's checks; the "count" value only makes one piece of art
// differ from another, so the strokes array can stay empty.
nlohmann::json ink(int strokes = 1) {
  return {{"type", "ink"}, {"strokes", nlohmann::json::array()}, {"count", strokes}};
}

class Signatures : public ::testing::Test {
 protected:
  // Set once for the suite, before any store is opened, and overwriting any value already in the
  // environment, so that user_data_protection keeps its key as a file in the test folder;
  // AnotherUsersKeyCannotDecrypt deletes that file as signatures.key.
  static void SetUpTestSuite() { ::setenv("KORVIA_KEYRING", "file", 1); }

  // Each call builds a new store on the same file and key, so a second call reads only what the
  // first one wrote to disk, as after a restart.
  std::unique_ptr<SignatureStore> open_store() {
    platform::DataProtection protection = platform::user_data_protection(dir_.path());
    return std::make_unique<SignatureStore>(dir_ / "signatures.dat", protection.protect,
                                            protection.unprotect);
  }

  // Returns the message of the HostError that `action` throws; any other exception goes on up.
  // When nothing is thrown it records a failure and returns an empty string, which matches none of
  // the expected messages.
  std::string error_of(const std::function<void()>& action) {
    try {
      action();
    } catch (const HostError& error) {
      return error.what();
    }
    ADD_FAILURE() << "no error";
    return {};
  }

  TempDir dir_;
};

TEST_F(Signatures, EmptyStoreCreatesNothing) {
  auto store = open_store();
  // Listing an empty store must not create the data file, the temporary file or the key file: the
  // folder stays empty.
  EXPECT_TRUE(store->list().empty());
  EXPECT_TRUE(testing::folder_entries(dir_.path()).empty());
}

TEST_F(Signatures, SurvivesARestart) {
  auto store = open_store();
  // add returns the whole list after the change, with the new entry last, so saved[1] is Bob.
  store->add("Alice", ink());
  const std::vector<SavedSignature> saved =
      store->add("  Bob  ", {{"type", "text"}, {"text", "B"}});
  ASSERT_EQ(saved.size(), 2u);
  // The name is stored trimmed, while the art is kept exactly as given.
  EXPECT_EQ(saved[1].name, "Bob");
  EXPECT_EQ(saved[1].art, (nlohmann::json{{"type", "text"}, {"text", "B"}}));

  const std::vector<SavedSignature> reread = open_store()->list();
  ASSERT_EQ(reread.size(), 2u);
  EXPECT_EQ(to_json(reread), to_json(saved));
  const std::string file = read_file(dir_ / "signatures.dat");
  // The file starts with a fixed six-byte header; the bytes after it are the protected data, so no
  // name appears in plain text.
  EXPECT_EQ(file.substr(0, 6), std::string("KVSIG\x01", 6));
  EXPECT_EQ(file.find("Alice"), std::string::npos) << "the names are encrypted";
}

TEST_F(Signatures, IdsAreUniqueAndShaped) {
  auto store = open_store();
  std::set<std::string> ids;
  // back() is the entry that was just added; five adds with the same name must still give five
  // different ids.
  for (int i = 0; i < 5; ++i) ids.insert(store->add("s", ink()).back().id);
  EXPECT_EQ(ids.size(), 5u);
  for (const std::string& id : ids) EXPECT_EQ(id.rfind("sig-", 0), 0u) << id;
}

TEST_F(Signatures, LimitsAndValidation) {
  auto store = open_store();
  // Fills the store to its limit of five; ink(i) makes each piece of art differ.
  for (int i = 0; i < 5; ++i) store->add("s" + std::to_string(i), ink(i));
  EXPECT_EQ(error_of([&] { store->add("sixth", ink()); }),
            "You can save up to 5 signatures. Delete one first.");
  // A refused add leaves the list as it was.
  EXPECT_EQ(store->list().size(), 5u);

  // The art must be a JSON object whose "type" the store knows: "stamp" is refused, an array is
  // refused, and an object without "type" is refused.
  EXPECT_EQ(error_of([&] { store->add("x", {{"type", "stamp"}}); }), "Not a signature.");
  EXPECT_EQ(error_of([&] { store->add("x", nlohmann::json::array({1})); }), "Not a signature.");
  EXPECT_EQ(error_of([&] { store->add("x", {{"kind", "ink"}}); }), "Not a signature.");
  // One mebibyte of image data alone, 1048576 bytes, is more than the store will save.
  const nlohmann::json huge = {{"type", "image"}, {"data", std::string(1048576, 'A')}};
  EXPECT_EQ(error_of([&] { store->add("x", huge); }), "This signature is too large to save.");
  EXPECT_EQ(error_of([&] { store->add("   ", ink()); }), "Give the signature a name.");
  // A name made only of control characters cleans down to nothing, like a name made only of
  // spaces.
  EXPECT_EQ(error_of([&] { store->add("\x01\x02\x7f", ink()); }), "Give the signature a name.");
}

TEST_F(Signatures, NameCleaning) {
  // Each case pairs a raw name with its cleaned form, or with nullopt when nothing is left. Outer
  // whitespace is trimmed; tabs, newlines and the embedded NUL inside are dropped rather than
  // turned into spaces; the multibyte sequences at both ends of the fourth case are stripped.
  // "\x01 x" keeps its space, so trimming comes before control characters are removed. The cut is
  // at 60 characters, not bytes: 59 a plus two two-byte characters is 63 bytes and keeps one of
  // them.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"  Anna  ", "Anna"},
      {std::string(70, 'a'), std::string(60, 'a')},
      {"A\tB\nC", "ABC"},
      {"\xc2\x85Nel\xc2\xa0", "Nel"},
      {std::string("Bo\0b", 4), "Bob"},
      {"\x01 x", " x"},
      {std::string(59, 'a') + "\xc3\xa9\xc3\xa9", std::string(59, 'a') + "\xc3\xa9"},
      {" \t\r\n\xe3\x80\x80", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(clean_signature_name(name), expected) << name;
}

TEST_F(Signatures, RenameReorderDelete) {
  auto store = open_store();
  const std::string a = store->add("A", ink()).back().id;
  const std::string b = store->add("B", ink()).back().id;
  const std::string c = store->add("C", ink()).back().id;

  // rename returns the full list, in which B still sits at index 1.
  EXPECT_EQ(store->rename(b, " Bee ")[1].name, "Bee");
  // "sig-0-0" has the shape of an id but was never issued, and is reported as deleted.
  EXPECT_EQ(error_of([&] { store->rename("sig-0-0", "x"); }), "That signature was deleted.");
  EXPECT_EQ(error_of([&] { store->rename(a, " "); }), "Give the signature a name.");

  const std::vector<SavedSignature> reordered = store->reorder({c, a, b});
  EXPECT_EQ(reordered[0].id, c);
  EXPECT_EQ(reordered[2].name, "Bee");
  // Each bad order is refused: one id missing, one id given twice on top of all three, an id
  // repeated in place of another, and an id the store does not hold.
  const std::vector<std::vector<std::string>> bad_orders = {
      {c, a}, {c, a, b, a}, {c, a, a}, {c, a, "x"}};
  for (const auto& ids : bad_orders) {
    EXPECT_EQ(error_of([&] { store->reorder(ids); }), "The signature list changed. Try again.");
  }
  // The refused reorders left the order set by the successful one in place.
  EXPECT_EQ(store->list()[0].id, c);

  EXPECT_EQ(store->remove(a).size(), 2u);
  // Removing the same id twice gives a message distinct from rename's.
  EXPECT_EQ(error_of([&] { store->remove(a); }), "That signature was already deleted.");
  store->remove(b);
  store->remove(c);
  // Once the last signature is removed the data file itself is deleted instead of holding an empty
  // list.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "signatures.dat"));
}

TEST_F(Signatures, DeleteAllRemovesEvenAnUnreadableFile) {
  // The data file cannot be decrypted and a temporary file is left over; remove_all must delete
  // both without reading either.
  write_file(dir_ / "signatures.dat", "garbage");
  write_file(dir_ / "signatures.dat.tmp", "left over");
  auto store = open_store();
  store->remove_all();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "signatures.dat"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "signatures.dat.tmp"));
  // A second remove_all with nothing left on disk must not throw.
  store->remove_all();
}

TEST_F(Signatures, DamagedFiles) {
  auto store = open_store();
  store->add("A", ink());
  // A valid file with one signature, from which each damaged case is cut.
  const std::string good = read_file(dir_ / "signatures.dat");

  // Damage to the header (too short, wrong first byte, wrong format byte) reads as not readable; a
  // flipped bit in the last byte fails decryption; a header with nothing after it is too short to
  // decrypt.
  const std::pair<std::string, std::string> cases[] = {
      {"KVSI", "The saved signatures file is not readable."},
      {"XVSIG\x01" + good.substr(6), "The saved signatures file is not readable."},
      {"KVSIG\x02" + good.substr(6), "The saved signatures file is not readable."},
      {good.substr(0, good.size() - 1) + static_cast<char>(good.back() ^ 1),
       "Could not decrypt the saved signatures (the data was changed or was protected under "
       "another key)."},
      {good.substr(0, 6), "Could not decrypt the saved signatures (the data is too short)."},
  };
  for (const auto& [bytes, message] : cases) {
    write_file(dir_ / "signatures.dat", bytes);
    EXPECT_EQ(error_of([&] { store->list(); }), message);
    // add reads the file first, so it fails with the same message as list.
    EXPECT_EQ(error_of([&] { store->add("B", ink()); }), message);
    // The failed add must not overwrite the damaged file with a new one.
    EXPECT_EQ(read_file(dir_ / "signatures.dat"), bytes) << "a failed change writes nothing";
  }
}

TEST_F(Signatures, PlaintextThatIsNotStoreDataIsNotReadable) {
  // Only the first byte of the fixed key is 7; the rest are zero.
  const std::array<std::uint8_t, 32> key{7};
  platform::DataProtection protection = platform::data_protection_with_key(key);
  SignatureStore store(dir_ / "signatures.dat", protection.protect, protection.unprotect);
  // Each text decrypts without error but is not store data: "signatures" as an object, an entry
  // lacking all fields except id, and text that is not JSON.
  for (const std::string plain :
       {R"({"signatures":{}})", R"({"signatures":[{"id":"x"}]})", "nope"}) {
    const std::vector<std::uint8_t> blob = protection.protect(
        std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()));
    // The correct header followed by a correctly protected blob, so only the parse of the
    // plaintext can fail.
    write_file(dir_ / "signatures.dat", "KVSIG\x01" + std::string(blob.begin(), blob.end()));
    EXPECT_EQ(error_of([&] { store.list(); }), "The saved signatures file is not readable.")
        << plain;
  }
}

TEST_F(Signatures, AnotherUsersKeyCannotDecrypt) {
  open_store()->add("Mine", ink());
  std::filesystem::remove(dir_ / "signatures.key");  // as if the file came from another account
  // The new store finds no key for this user and reports that, rather than creating a new key that
  // would then fail to decrypt.
  auto store = open_store();
  EXPECT_EQ(error_of([&] { store->list(); }),
            "Could not decrypt the saved signatures (no key was found for this user).");

  const std::array<std::uint8_t, 32> other_key{1, 2, 3};
  platform::DataProtection other = platform::data_protection_with_key(other_key);
  // A key that exists but is the wrong one fails at decryption with the changed-or-other-key
  // message.
  SignatureStore foreign(dir_ / "signatures.dat", other.protect, other.unprotect);
  EXPECT_EQ(error_of([&] { foreign.list(); }),
            "Could not decrypt the saved signatures (the data was changed or was protected under "
            "another key).");
}

TEST(SignatureFormat, CompactPlaintextInFieldOrder) {
  const std::vector<SavedSignature> list = {
      {"sig-1-0", "A \"q\"", 12, {{"type", "ink"}, {"w", 1.5}}}};
  EXPECT_EQ(
      serialize_store_data(list),
      R"({"signatures":[{"id":"sig-1-0","name":"A \"q\"","createdAt":12,"art":{"type":"ink","w":1.5}}]})");
  // Serializing then parsing gives back the same list.
  EXPECT_EQ(to_json(*parse_store_data(serialize_store_data(list))), to_json(list));
  EXPECT_EQ(serialize_store_data({}), R"({"signatures":[]})");
}

}  // namespace
}  // namespace korvia::stores

/*
 * Finds or makes the per-user 32-byte key. UserKeyring::key caches the key under a mutex.
 * Otherwise it tries, in order, the key file and a Secret Service lookup. For a protection only,
 * it then makes a fresh random key and stores it in the Secret Service or, failing that, in the
 * key file. Each libsecret call is asynchronous and is driven to completion by a BoundedCall on a
 * private main context, with a callback filling a LookupRun or StoreRun on the caller's stack. The
 * key file is written atomically and never replaces an existing file.
 */
#include "platform/linux/data_protection_key.hpp"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/os_error.hpp"
#include "base/unique_fd.hpp"
#include "platform/data_protection.hpp"

namespace korvia::platform::linux_layer {
namespace {

// A Secret Service that does not answer within this time counts as absent.
constexpr guint kSecretServiceTimeoutMs = 3000;

// Lookups and stores match on the single string attribute "purpose", always set to kPurpose.
const SecretSchema* key_schema() {
  static const SecretSchema schema = {
      "app.korvia.Viewer.DataProtectionKey",
      SECRET_SCHEMA_NONE,
      {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}
constexpr const char* kPurpose = "saved-signatures";

// --- key file -------------------------------------------------------------------------------

// The key file's key, or nothing when there is no key file.
std::optional<Key> read_key_file(const std::filesystem::path& file) {
  // O_NOFOLLOW refuses a symlink in the key file's place, and O_NONBLOCK keeps the open from
  // waiting on a FIFO, which the regular-file check then rejects.
  const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd.valid()) {
    // Only a missing file reads as "no key". Any other failure throws, so key() does not go on to
    // make a new key while an unreadable one exists.
    if (errno == ENOENT) return std::nullopt;
    throw DataProtectionError(os_error_text(errno));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throw DataProtectionError(os_error_text(errno));
  // The file must be a regular file of exactly 32 bytes.
  if (!S_ISREG(info.st_mode) || info.st_size != static_cast<off_t>(Key::size())) {
    throw DataProtectionError("the key file is damaged");
  }
  if (info.st_uid != ::geteuid()) throw DataProtectionError("the key file belongs to another user");
  // Group and other permission bits are cleared; the key is read whether or not this succeeds.
  if ((info.st_mode & 077) != 0) ::fchmod(fd.get(), 0600);
  Key key;
  std::size_t done = 0;
  // Reads until all 32 bytes are in, retrying on EINTR. An end of file before that means the file
  // shrank after fstat, and it counts as damaged.
  while (done < Key::size()) {
    const ssize_t got = ::read(fd.get(), key.data() + done, Key::size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw DataProtectionError(os_error_text(errno));
    if (got == 0) throw DataProtectionError("the key file is damaged");
    done += static_cast<std::size_t>(got);
  }
  return key;
}

// Writes a fresh key atomically without replacing an existing key file, so the key file is never
// seen half-written, and a key file made meanwhile by someone else wins.
Key create_key_file(const std::filesystem::path& data_dir, const Key& key) {
  const std::filesystem::path file = data_dir / UserKeyring::kKeyFileName;
  AtomicWrite how;
  how.new_file_mode = 0600;
  how.replace_existing = false;
  how.create_folders = true;
  try {
    write_file_atomically(file, std::span<const std::uint8_t>(key.data(), Key::size()), how);
  } catch (const AtomicWriteError& error) {
    // A commit that fails with EEXIST means another process created the key file meanwhile. Its
    // key is read back and returned instead of ours, so both processes use one key. If that file
    // has vanished again, the error is thrown.
    if (error.stage() == AtomicWriteError::Stage::Commit && error.err() == EEXIST) {
      if (std::optional<Key> existing = read_key_file(file)) return *existing;
    }
    throw DataProtectionError(error.what());
  } catch (const FileError& error) {
    throw DataProtectionError(error.what());
  }
  return key;
}

// --- Secret Service -------------------------------------------------------------------------

enum class Lookup { Found, NotFound, NoAnswer };

// Runs one libsecret call on a private main context, cancelling it when the time is up.
class BoundedCall {
 public:
  // Pushing the context as thread default makes libsecret deliver its callback on this context.
  // The destructor pops it, so a BoundedCall must be created and destroyed on the same thread.
  BoundedCall() : context_(g_main_context_new()), cancellable_(g_cancellable_new()) {
    g_main_context_push_thread_default(context_);
  }
  BoundedCall(const BoundedCall&) = delete;
  BoundedCall& operator=(const BoundedCall&) = delete;
  ~BoundedCall() {
    g_main_context_pop_thread_default(context_);
    g_object_unref(cancellable_);
    g_main_context_unref(context_);
  }

  GCancellable* cancellable() const { return cancellable_; }

  // Waits until finish() was called; cancels the call once the time is up (libsecret still
  // reports it, with a cancelled error).
  void wait() {
    // The timer is attached to the private context, so it can fire only while wait() iterates, and
    // it cancels once. Example: with no reply for 3000 ms the call is cancelled, the callback sees
    // an error, and a lookup ends as NoAnswer.
    GSource* timer = g_timeout_source_new(kSecretServiceTimeoutMs);
    g_source_set_callback(
        timer,
        [](gpointer cancellable) -> gboolean {
          g_cancellable_cancel(static_cast<GCancellable*>(cancellable));
          return G_SOURCE_REMOVE;
        },
        cancellable_, nullptr);
    g_source_attach(timer, context_);
    while (!finished_) g_main_context_iteration(context_, TRUE);
    // The timer is destroyed once the call has finished, so it cannot fire later.
    g_source_destroy(timer);
    g_source_unref(timer);
  }
  void finish() { finished_ = true; }

 private:
  GMainContext* context_;
  GCancellable* cancellable_;
  bool finished_ = false;
};

struct LookupRun {
  BoundedCall call;
  // Stays NoAnswer unless the callback decides otherwise.
  Lookup outcome = Lookup::NoAnswer;
  std::optional<Key> key;
};

// Maps the reply to an outcome. Any error, cancellation included, is NoAnswer. A null secret with
// no error is NotFound. Base64 text that decodes to exactly 32 bytes is Found.
void on_lookup(GObject*, GAsyncResult* result, gpointer data) {
  auto* run = static_cast<LookupRun*>(data);
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_finish(result, &error);
  if (error != nullptr) {
    g_error_free(error);
    run->outcome = Lookup::NoAnswer;
  } else if (secret == nullptr) {
    run->outcome = Lookup::NotFound;
  } else {
    Key key;
    std::size_t length = 0;
    // An entry that does not decode to exactly 32 bytes is treated as no answer. As a result key()
    // neither stores a new key over that entry nor asks the service again.
    if (sodium_base642bin(key.data(), Key::size(), secret, std::strlen(secret), nullptr, &length,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) == 0 &&
        length == Key::size()) {
      run->key = key;
      run->outcome = Lookup::Found;
    } else {
      run->outcome = Lookup::NoAnswer;  // an entry we did not write: leave it alone
    }
    secret_password_free(secret);
  }
  run->call.finish();
}

// `key` is overwritten with the lookup's result, which is empty unless the outcome is Found.
Lookup lookup_secret_service(std::optional<Key>& key) {
  LookupRun run;
  secret_password_lookup(key_schema(), run.call.cancellable(), on_lookup, &run, "purpose", kPurpose,
                         nullptr);
  run.call.wait();
  key = run.key;
  return run.outcome;
}

struct StoreRun {
  BoundedCall call;
  bool stored = false;
};

void on_store(GObject*, GAsyncResult* result, gpointer data) {
  auto* run = static_cast<StoreRun*>(data);
  GError* error = nullptr;
  // stored is true only when libsecret reports success; a timeout or an error leaves it false.
  run->stored = secret_password_store_finish(result, &error) != FALSE;
  if (error != nullptr) g_error_free(error);
  run->call.finish();
}

bool store_in_secret_service(const Key& key) {
  // Sized for the base64 text of 32 bytes plus its terminating NUL, and wiped after the store
  // finishes.
  std::array<char, sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_ORIGINAL)> text{};
  sodium_bin2base64(text.data(), text.size(), key.data(), Key::size(),
                    sodium_base64_VARIANT_ORIGINAL);
  StoreRun run;
  secret_password_store(key_schema(), SECRET_COLLECTION_DEFAULT, "Korvia Viewer signature key",
                        text.data(), run.call.cancellable(), on_store, &run, "purpose", kPurpose,
                        nullptr);
  run.call.wait();
  sodium_memzero(text.data(), text.size());
  return run.stored;
}

// Only the exact value "file" skips the service; any other value, or none, leaves it in use.
bool secret_service_skipped() {
  const char* choice = std::getenv("KORVIA_KEYRING");
  return choice != nullptr && std::strcmp(choice, "file") == 0;
}

Key random_key() {
  if (sodium_init() < 0) throw DataProtectionError("the encryption library could not start");
  Key key;
  randombytes_buf(key.data(), Key::size());
  return key;
}

}  // namespace

// Each Key, copies included, wipes its own bytes when destroyed.
Key::~Key() { sodium_memzero(bytes_.data(), bytes_.size()); }

UserKeyring::UserKeyring(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

const Key& UserKeyring::key(KeyNeed need) {
  // The lock makes concurrent first calls agree: only one of them can make and save a key.
  std::lock_guard lock(mutex_);
  if (key_) return *key_;

  // The key file is checked before the Secret Service on every call that finds no cached key.
  if (std::optional<Key> from_file = read_key_file(data_dir_ / kKeyFileName)) {
    key_ = from_file;
    return *key_;
  }
  Lookup lookup = Lookup::NoAnswer;
  if (!secret_service_skipped() && !secret_service_away_) {
    // lookup_secret_service writes the found key into key_, so Found can return it directly.
    lookup = lookup_secret_service(key_);
    if (lookup == Lookup::Found) return *key_;
    // After one NoAnswer this keyring never asks the service again, so later calls skip the
    // three-second wait.
    if (lookup == Lookup::NoAnswer) secret_service_away_ = true;
  }
  // Unprotection stops here rather than make a key that could decrypt nothing.
  if (need == KeyNeed::Existing) {
    throw DataProtectionError("no key was found for this user");
  }
  const Key fresh = random_key();
  // A new key goes to the Secret Service only when the service answered NotFound. When the service
  // was skipped or away, or the store fails, the key file is used. Example: with the service off,
  // the lookup gives NoAnswer, nothing is stored, and the key is written to the file.
  if (lookup == Lookup::NotFound && store_in_secret_service(fresh)) {
    key_ = fresh;
    return *key_;
  }
  // create_key_file may return a key that another process wrote first.
  key_ = create_key_file(data_dir_, fresh);
  return *key_;
}

}  // namespace korvia::platform::linux_layer

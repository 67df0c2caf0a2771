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

#include "platform/data_protection.hpp"

namespace korvia::platform::linux_layer {
namespace {

// A Secret Service that does not answer within this time counts as absent.
constexpr guint kSecretServiceTimeoutMs = 3000;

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

std::string system_text(int err) {
  char buffer[256];
  return std::string(strerror_r(err, buffer, sizeof buffer)) + " (os error " + std::to_string(err) +
         ")";
}

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  ~FdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// --- key file -------------------------------------------------------------------------------

void create_private_folders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path current = folder; !current.empty(); current = current.parent_path()) {
    struct stat info {};
    if (::stat(current.c_str(), &info) == 0) break;
    missing.push_back(current);
    if (current == current.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      throw DataProtectionError(system_text(errno));
    }
  }
}

// The key file's key, or nothing when there is no key file.
std::optional<Key> read_key_file(const std::filesystem::path& file) {
  const FdCloser fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw DataProtectionError(system_text(errno));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throw DataProtectionError(system_text(errno));
  if (!S_ISREG(info.st_mode) || info.st_size != static_cast<off_t>(Key::size())) {
    throw DataProtectionError("the key file is damaged");
  }
  if (info.st_uid != ::geteuid()) throw DataProtectionError("the key file belongs to another user");
  if ((info.st_mode & 077) != 0) ::fchmod(fd.get(), 0600);
  Key key;
  std::size_t done = 0;
  while (done < Key::size()) {
    const ssize_t got = ::read(fd.get(), key.data() + done, Key::size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw DataProtectionError(system_text(errno));
    if (got == 0) throw DataProtectionError("the key file is damaged");
    done += static_cast<std::size_t>(got);
  }
  return key;
}

// Writes a fresh key under a temporary name and links it into place, so the key file is never
// seen half-written, and a key file made meanwhile by someone else wins.
Key create_key_file(const std::filesystem::path& data_dir, const Key& key) {
  create_private_folders(data_dir);
  const std::filesystem::path file = data_dir / UserKeyring::kKeyFileName;
  const std::filesystem::path temporary = data_dir / ("." + std::string(UserKeyring::kKeyFileName) +
                                                      "." + std::to_string(::getpid()) + ".tmp");
  {
    const FdCloser fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.get() < 0) throw DataProtectionError(system_text(errno));
    std::size_t done = 0;
    while (done < Key::size()) {
      const ssize_t wrote = ::write(fd.get(), key.data() + done, Key::size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        throw DataProtectionError(system_text(err));
      }
      done += static_cast<std::size_t>(wrote);
    }
    if (::fsync(fd.get()) != 0) {
      const int err = errno;
      ::unlink(temporary.c_str());
      throw DataProtectionError(system_text(err));
    }
  }
  const int linked = ::link(temporary.c_str(), file.c_str());
  const int err = errno;
  ::unlink(temporary.c_str());
  if (linked != 0) {
    if (err == EEXIST) {
      if (std::optional<Key> existing = read_key_file(file)) return *existing;
    }
    throw DataProtectionError(system_text(err));
  }
  return key;
}

// --- Secret Service -------------------------------------------------------------------------

enum class Lookup { Found, NotFound, NoAnswer };

// Runs one libsecret call on a private main context, cancelling it when the time is up.
class BoundedCall {
 public:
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
  Lookup outcome = Lookup::NoAnswer;
  std::optional<Key> key;
};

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
  run->stored = secret_password_store_finish(result, &error) != FALSE;
  if (error != nullptr) g_error_free(error);
  run->call.finish();
}

bool store_in_secret_service(const Key& key) {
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

Key::~Key() { sodium_memzero(bytes_.data(), bytes_.size()); }

UserKeyring::UserKeyring(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

const Key& UserKeyring::key(KeyNeed need) {
  std::lock_guard lock(mutex_);
  if (key_) return *key_;

  if (std::optional<Key> from_file = read_key_file(data_dir_ / kKeyFileName)) {
    key_ = from_file;
    return *key_;
  }
  Lookup lookup = Lookup::NoAnswer;
  if (!secret_service_skipped() && !secret_service_away_) {
    lookup = lookup_secret_service(key_);
    if (lookup == Lookup::Found) return *key_;
    if (lookup == Lookup::NoAnswer) secret_service_away_ = true;
  }
  if (need == KeyNeed::Existing) {
    throw DataProtectionError("no key was found for this user");
  }
  const Key fresh = random_key();
  if (lookup == Lookup::NotFound && store_in_secret_service(fresh)) {
    key_ = fresh;
    return *key_;
  }
  key_ = create_key_file(data_dir_, fresh);
  return *key_;
}

}  // namespace korvia::platform::linux_layer

/*
 * Zeroes memory that held secrets. Every wipe goes through wipe_bytes, which first reports the
 * region to an optional observer and then calls explicit_bzero. wipe_json walks a JSON tree
 * recursively and overwrites its strings, numbers and booleans in place. dump_secret serialises
 * into a SecretString using a serializer built in local storage, and that storage is itself wiped
 * afterwards.
 */
#include "base/secret.hpp"

#include <string.h>

#include <atomic>
#include <memory>
#include <new>

namespace korvia {
namespace {

// Atomic so that a test can set or clear the observer while other threads are wiping; the acquire
// load pairs with the release store in set_wipe_observer.
std::atomic<WipeObserver> wipe_observer{nullptr};

}  // namespace

void wipe_bytes(void* data, std::size_t size) {
  if (const WipeObserver observer = wipe_observer.load(std::memory_order_acquire)) {
    observer(data, size);
  }
  ::explicit_bzero(data, size);
}

void set_wipe_observer(WipeObserver observer) {
  wipe_observer.store(observer, std::memory_order_release);
}

void wipe_json(nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::object:
    case nlohmann::json::value_t::array:
      for (auto& item : value) wipe_json(item);
      break;
    case nlohmann::json::value_t::string:
      // Only the characters are zeroed; the string keeps its length until the tree is freed.
      wipe_chars(value.get_ref<std::string&>());
      break;
    case nlohmann::json::value_t::number_integer:
      value.get_ref<nlohmann::json::number_integer_t&>() = 0;
      break;
    case nlohmann::json::value_t::number_unsigned:
      value.get_ref<nlohmann::json::number_unsigned_t&>() = 0;
      break;
    case nlohmann::json::value_t::number_float:
      value.get_ref<nlohmann::json::number_float_t&>() = 0;
      break;
    case nlohmann::json::value_t::boolean:
      value.get_ref<nlohmann::json::boolean_t&>() = false;
      break;
    default:
      break;
  }
}

void dump_secret(const nlohmann::json& value, SecretString& out) {
  using Serializer = nlohmann::detail::serializer<nlohmann::json>;
  // The serialiser keeps the last characters it wrote in buffers of its own; it lives in storage
  // of ours, which is wiped once it is gone, however the dump ends.
  struct WipedStorage {
    alignas(Serializer) unsigned char bytes[sizeof(Serializer)];
    Serializer* serializer = nullptr;
    ~WipedStorage() {
      // The serializer is destroyed before its storage is wiped, so its own members are gone first
      // and its inline buffers are then zeroed.
      if (serializer) std::destroy_at(serializer);
      wipe_bytes(bytes, sizeof bytes);
    }
  } storage;
  storage.serializer =
      ::new (storage.bytes) Serializer(nlohmann::detail::output_adapter<char, SecretString>(out),
                                       ' ', nlohmann::json::error_handler_t::replace);
  storage.serializer->dump(value, false, false, 0);
}

}  // namespace korvia

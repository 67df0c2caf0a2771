#pragma once
// Memory that held secrets (the plaintext of saved signatures) is zeroed before it is given back,
// including the buffers a growing string leaves behind when it moves to a larger one.

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "base/bytes.hpp"

namespace korvia {

// Zeroes `size` bytes at `data` in a way the compiler keeps. Every wipe of this module ends here.
void wipe_bytes(void* data, std::size_t size);

// Lets a test see each region just before it is zeroed (from any thread); nullptr stops it.
using WipeObserver = void (*)(const void* data, std::size_t size);
void set_wipe_observer(WipeObserver observer);

template <typename T, typename Base = std::allocator<T>>
struct WipingAllocator : Base {
  using value_type = T;
  template <typename U>
  struct rebind {
    using other =
        WipingAllocator<U, typename std::allocator_traits<Base>::template rebind_alloc<U>>;
  };

  WipingAllocator() = default;
  template <typename U, typename B>
  WipingAllocator(const WipingAllocator<U, B>& other) : Base(static_cast<const B&>(other)) {}

  void deallocate(T* pointer, std::size_t count) {
    wipe_bytes(pointer, count * sizeof(T));
    Base::deallocate(pointer, count);
  }
};

template <typename T, typename B, typename U, typename C>
bool operator==(const WipingAllocator<T, B>&, const WipingAllocator<U, C>&) {
  return true;
}

using SecretString = std::basic_string<char, std::char_traits<char>, WipingAllocator<char>>;

// Zeroes a string's characters in place, also those kept inside the string object itself.
template <typename String>
void wipe_chars(String& text) {
  if (!text.empty()) wipe_bytes(text.data(), text.size());
}

// Zeroes the whole storage of a byte buffer, the part past its size too.
inline void wipe_buffer(Bytes& bytes) {
  if (bytes.capacity() != 0) wipe_bytes(bytes.data(), bytes.capacity());
}

// Overwrites every string and number of `value` in place, so that freeing the tree afterwards
// leaves no plaintext behind. Object keys are names of the format, not secrets, and stay.
void wipe_json(nlohmann::json& value);

// Appends the compact JSON text of `value` to `out`; invalid UTF-8 is replaced, as in dump().
// The serialiser's own buffers are wiped too.
void dump_secret(const nlohmann::json& value, SecretString& out);

}  // namespace korvia

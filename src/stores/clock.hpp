#pragma once
// Wall-clock times as the stores keep them.

#include <chrono>
#include <cstdint>

namespace korvia::stores {

// Milliseconds since 1970-01-01 UTC; 0 for times before it.
inline std::uint64_t now_ms() {
  const auto count = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

// Nanoseconds since 1970-01-01 UTC; 0 for times before it.
inline std::uint64_t now_ns() {
  const auto count = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

}  // namespace korvia::stores

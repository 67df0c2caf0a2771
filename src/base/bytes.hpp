#pragma once
// Raw bytes as they cross the channel and reach the disk.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace korvia {

using Bytes = std::vector<std::uint8_t>;

inline std::span<const std::uint8_t> bytes_view(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace korvia

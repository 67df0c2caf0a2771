#pragma once
// A document the page wrote into a save buffer (a sealed memory file), seen as bytes to save.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "base/unique_fd.hpp"

namespace korvia::commands::save {

// Takes the save buffer under a handle away from the page, sealed; throws HostError for a handle
// that names no buffer.
using TakeBuffer = std::function<UniqueFd(std::uint32_t handle)>;

// The handle a save_file request names in its `handle` header: decimal digits of a 32-bit number.
std::optional<std::uint32_t> parse_buffer_handle(const std::string& text);

// The whole content of a buffer, mapped read-only for as long as this lives.
class MappedBuffer {
 public:
  // Throws HostError when the buffer cannot be mapped.
  explicit MappedBuffer(UniqueFd fd);
  MappedBuffer(const MappedBuffer&) = delete;
  MappedBuffer& operator=(const MappedBuffer&) = delete;
  ~MappedBuffer();

  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

 private:
  UniqueFd fd_;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace korvia::commands::save

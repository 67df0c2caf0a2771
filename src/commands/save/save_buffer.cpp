/*
 * Parses save-buffer handles and maps a buffer's whole content read-only. MappedBuffer owns both
 * the descriptor and the mapping, and unmaps on destruction.
 */
#include "commands/save/save_buffer.hpp"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>

#include "base/errors.hpp"
#include "base/os_error.hpp"

namespace korvia::commands::save {

std::optional<std::uint32_t> parse_buffer_handle(const std::string& text) {
  std::uint32_t handle = 0;
  const char* end = text.data() + text.size();
  // Only a digit may start the text. Together with the stop == end check below, "12" gives 12,
  // while "12a", " 12" and the out-of-range "4294967296" give none.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto [stop, error] = std::from_chars(text.data(), end, handle);
  if (error != std::errc() || stop != end) return std::nullopt;
  return handle;
}

MappedBuffer::MappedBuffer(UniqueFd fd) : fd_(std::move(fd)) {
  struct stat info {};
  if (::fstat(fd_.get(), &info) != 0) throw HostError(os_error_text(errno));
  size_ = static_cast<std::size_t>(info.st_size);
  // An empty buffer is not mapped, since mmap refuses a zero length. data_ stays null and bytes()
  // is empty.
  if (size_ == 0) return;
  // Populated up front: the save then copies from memory without a fault per page.
  void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED | MAP_POPULATE, fd_.get(), 0);
  if (mapped == MAP_FAILED) throw HostError(os_error_text(errno));
  data_ = static_cast<const std::uint8_t*>(mapped);
}

MappedBuffer::~MappedBuffer() {
  if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace korvia::commands::save

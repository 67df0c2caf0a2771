#include "extension/handle_table.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace korvia::extension {

void HandleTable::add(std::uint32_t handle, UniqueFd fd) { fds_[handle] = std::move(fd); }

bool HandleTable::close(std::uint32_t handle) { return fds_.erase(handle) != 0; }

ReadResult HandleTable::read_into(std::uint32_t handle, std::uint64_t offset, std::uint8_t* target,
                                  std::size_t length) const {
  const auto found = fds_.find(handle);
  if (found == fds_.end()) return std::string("readInto: unknown file handle");
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    return std::string("readInto: offset out of range");
  }
  const std::size_t wanted = std::min(length, kMaxSingleRead);
  std::size_t done = 0;
  while (done < wanted) {
    const ssize_t got = ::pread(found->second.get(), target + done, wanted - done,
                                static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::string("readInto: ") + std::strerror(errno);
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

bool integral_in_range(double value, std::uint64_t max, std::uint64_t& out) {
  if (!std::isfinite(value) || value < 0 || value != std::floor(value)) return false;
  if (value > static_cast<double>(max)) return false;
  out = static_cast<std::uint64_t>(value);
  return out <= max;
}

}  // namespace korvia::extension

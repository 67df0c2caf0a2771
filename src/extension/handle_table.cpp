/*
 * Keeps each descriptor the host sent under its handle and carries out the page's reads and writes
 * through them. Reads are capped at kMaxSingleRead and stop at end of file; writes must fit
 * entirely inside the save buffer's current size. integral_in_range turns script numbers into
 * handles and offsets before these methods see them.
 */
#include "extension/handle_table.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace korvia::extension {

void HandleTable::add(std::uint32_t handle, UniqueFd fd, Mode mode) {
  // Assigning over an existing entry destroys the old UniqueFd, which closes that descriptor.
  fds_[handle] = Entry{std::move(fd), mode};
}

// Erasing destroys the entry and, with it, the descriptor.
bool HandleTable::close(std::uint32_t handle) { return fds_.erase(handle) != 0; }

ReadResult HandleTable::read_into(std::uint32_t handle, std::uint64_t offset, std::uint8_t* target,
                                  std::size_t length) const {
  const auto found = fds_.find(handle);
  if (found == fds_.end()) return std::string("readInto: unknown file handle");
  // off_t is signed, so a larger offset would turn negative once cast.
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    return std::string("readInto: offset out of range");
  }
  // A 10 MiB target gets at most 4 MiB; the count returned tells the caller where to continue.
  const std::size_t wanted = std::min(length, kMaxSingleRead);
  std::size_t done = 0;
  while (done < wanted) {
    const ssize_t got = ::pread(found->second.fd.get(), target + done, wanted - done,
                                static_cast<off_t>(offset + done));
    if (got < 0) {
      // A read interrupted by a signal is simply retried.
      if (errno == EINTR) continue;
      return std::string("readInto: ") + std::strerror(errno);
    }
    // End of file: a short count, or 0 when starting at or past the end.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

ReadResult HandleTable::write_from(std::uint32_t handle, std::uint64_t offset,
                                   const std::uint8_t* source, std::size_t length) const {
  const auto found = fds_.find(handle);
  // A read-only handle gets the same message as an unknown one.
  if (found == fds_.end() || found->second.mode != Mode::Write) {
    return std::string("writeFrom: unknown save buffer");
  }
  const int fd = found->second.fd.get();
  struct stat info {};
  // The size is read on every call rather than stored.
  if (::fstat(fd, &info) != 0) return std::string("writeFrom: ") + std::strerror(errno);
  const auto size = static_cast<std::uint64_t>(info.st_size);
  // Compared as length against size - offset so the sum cannot overflow: size 100, offset 90,
  // length 20 gives 20 > 10 and is refused.
  if (offset > size || length > size - offset) {
    return std::string("writeFrom: the bytes do not fit in the save buffer");
  }
  std::size_t done = 0;
  while (done < length) {
    const ssize_t put =
        ::pwrite(fd, source + done, length - done, static_cast<off_t>(offset + done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return std::string("writeFrom: ") + std::strerror(errno);
    }
    // A write that takes nothing would otherwise loop forever.
    if (put == 0) return std::string("writeFrom: the save buffer took no bytes");
    done += static_cast<std::size_t>(put);
  }
  return done;
}

bool integral_in_range(double value, std::uint64_t max, std::uint64_t& out) {
  // NaN, infinities, negatives and fractions such as 3.5 are refused.
  if (!std::isfinite(value) || value < 0 || value != std::floor(value)) return false;
  // Compared as doubles before converting, since converting a double beyond the target range is
  // undefined; the callers' limits, 2^32-1 and 2^53, are exact as doubles.
  if (value > static_cast<double>(max)) return false;
  out = static_cast<std::uint64_t>(value);
  return out <= max;
}

}  // namespace korvia::extension

#pragma once
// The descriptors the host handed to this web process, each under the handle the host gave it,
// and the bounded reads and writes the page makes through them. Any script of the page's main world
// can ask, so every handle and range is checked here.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "base/unique_fd.hpp"

namespace korvia::extension {

// One read runs on the web process's main thread; a cold read of this much stalls input briefly,
// and callers split larger ranges.
inline constexpr std::size_t kMaxSingleRead = 4 * 1048576;

// The bytes read or written, or the text of the error thrown to the page.
using ReadResult = std::variant<std::size_t, std::string>;

// Whether the page may write through a descriptor (a save buffer) or only read.
enum class Mode { Read, Write };

class HandleTable {
 public:
  // Keeps `fd` under `handle`; a descriptor already there under that handle is closed first.
  void add(std::uint32_t handle, UniqueFd fd, Mode mode = Mode::Read);
  // False when no descriptor is kept under `handle`.
  bool close(std::uint32_t handle);
  bool contains(std::uint32_t handle) const { return fds_.count(handle) != 0; }
  std::size_t size() const { return fds_.size(); }

  // Reads from `offset` into target[0, length), at most kMaxSingleRead bytes, until the file
  // ends. Answers the count read (0 at or past the end).
  ReadResult read_into(std::uint32_t handle, std::uint64_t offset, std::uint8_t* target,
                       std::size_t length) const;
  // Writes source[0, length) at `offset` of a writable handle's buffer, all of it or nothing: a
  // range past the buffer's fixed size is an error. Answers `length`.
  ReadResult write_from(std::uint32_t handle, std::uint64_t offset, const std::uint8_t* source,
                        std::size_t length) const;

 private:
  struct Entry {
    UniqueFd fd;
    Mode mode;
  };
  std::map<std::uint32_t, Entry> fds_;
};

// A handle or offset as a script passes it (a JavaScript number): answers the integer it names, or
// nothing when it is not a non-negative integer within `max`.
bool integral_in_range(double value, std::uint64_t max, std::uint64_t& out);

}  // namespace korvia::extension

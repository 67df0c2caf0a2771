#pragma once
// Descriptors handed to the web process, so the page moves bulk bytes straight through them
// instead of through the command channel: allowed files to read, and memory buffers the page
// writes a document into before it is saved. The host keeps its own copy of each descriptor under
// the handle it gave, to send it again to a restarted web process and to know what is open.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "base/unique_fd.hpp"
#include "channel/command_table.hpp"
#include "commands/open_file/opened_files.hpp"

namespace korvia::commands::file_handles {

// More open handles than any reader has tabs; a page asking for more is refused, so a script
// cannot use up the host's descriptors.
inline constexpr std::size_t kMaxOpenHandles = 256;
// Save buffers open at once: a few tabs saving together. Each may hold a whole document in memory.
inline constexpr std::size_t kMaxOpenBuffers = 8;
// The largest save buffer: the largest document save_file takes.
inline constexpr std::uint64_t kMaxBufferBytes = channel::kMaxDocumentBytes;

// What the page may do with a descriptor.
enum class Access { Read, Write };

// How descriptors reach the web process. Both may be called from any thread.
struct PageLink {
  // Sends `fd` under `handle`; `done(true)` once the page side holds it, `done(false)` when there
  // is no page or no extension to take it. Duplicates `fd` before it returns, so the caller may
  // close it right after.
  std::function<void(std::uint32_t handle, int fd, Access access, std::function<void(bool)> done)>
      send;
  // Tells the page side to close `handle`.
  std::function<void(std::uint32_t handle)> withdraw;
};

class FileHandles {
 public:
  explicit FileHandles(PageLink link) : link_(std::move(link)) {}

  // Opens the designated file read-only and hands it to the page; answers its handle, or nothing
  // when the page could not take it (the caller reads through the channel instead). Blocks until
  // the page answers: call it on a worker. Throws HostError for a path the user did not open.
  std::optional<std::uint32_t> open(const open_file::OpenedFiles& opened, const std::string& path);
  // Makes a memory buffer of exactly `length` bytes (its size cannot change) and hands it to the
  // page for writing; answers its handle, or nothing when the page could not take it. Blocks as
  // open() does. Throws HostError when `length` passes kMaxBufferBytes or too many are open.
  std::optional<std::uint32_t> open_buffer(std::uint64_t length);
  // Takes the buffer under `handle` away from the page, sealed so nothing changes it any more, and
  // answers its descriptor. Throws HostError for a handle that is not an open buffer.
  UniqueFd take_buffer(std::uint32_t handle);
  // Closes the handle here and in the page. Throws HostError for an unknown handle.
  void close(std::uint32_t handle);
  // Sends every open file handle again, to a web process that replaced the one that held them.
  // Buffers are dropped: the page that was writing them is gone.
  void send_all_again();
  std::size_t open_count() const;

 private:
  struct Entry {
    UniqueFd fd;
    Access access;
  };

  // Keeps `fd` under a new handle and hands it to the page; nothing when the page did not take it.
  std::optional<std::uint32_t> hand_over(UniqueFd fd, Access access);

  PageLink link_;
  mutable std::mutex mutex_;
  std::map<std::uint32_t, Entry> entries_;
  std::uint32_t next_ = 1;
};

}  // namespace korvia::commands::file_handles

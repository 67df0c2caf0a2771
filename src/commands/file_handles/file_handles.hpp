#pragma once
// Descriptors of allowed files handed to the web process, so the page reads bulk bytes straight
// from the file instead of through the command channel. The host keeps its own copy of each
// descriptor under the handle it gave, to send it again to a restarted web process and to know
// what is open.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "base/unique_fd.hpp"
#include "commands/open_file/opened_files.hpp"

namespace korvia::commands::file_handles {

// More open handles than any reader has tabs; a page asking for more is refused, so a script
// cannot use up the host's descriptors.
inline constexpr std::size_t kMaxOpenHandles = 256;

// How descriptors reach the web process. Both may be called from any thread.
struct PageLink {
  // Sends `fd` under `handle`; `done(true)` once the page side holds
  // it, `done(false)` when there is no page or no extension to take it. Duplicates `fd` before
  // it returns, so the caller may close it right after.
  std::function<void(std::uint32_t handle, int fd, std::function<void(bool)> done)> send;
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
  // Closes the handle here and in the page. Throws HostError for an unknown handle.
  void close(std::uint32_t handle);
  // Sends every open handle again, to a web process that replaced the one that held them.
  void send_all_again();
  std::size_t open_count() const;

 private:
  PageLink link_;
  mutable std::mutex mutex_;
  std::map<std::uint32_t, UniqueFd> fds_;
  std::uint32_t next_ = 1;
};

}  // namespace korvia::commands::file_handles

#include "commands/file_handles/file_handles.hpp"

#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include "base/errors.hpp"
#include "commands/open_file/file_access.hpp"

namespace korvia::commands::file_handles {
namespace {

// A page that has not answered by then is stuck or gone; the channel serves the reads instead.
constexpr auto kPageAnswerTimeout = std::chrono::seconds(5);

bool page_took(std::future<bool>& answer) {
  if (answer.wait_for(kPageAnswerTimeout) != std::future_status::ready) return false;
  try {
    return answer.get();
  } catch (const std::future_error&) {  // the sending task was dropped (the loop has stopped)
    return false;
  }
}

}  // namespace

std::optional<std::uint32_t> FileHandles::open(const open_file::OpenedFiles& opened,
                                               const std::string& path) {
  UniqueFd fd = open_file::open_designated_file(opened, path);
  std::uint32_t handle = 0;
  int raw = -1;
  {
    std::lock_guard lock(mutex_);
    if (fds_.size() >= kMaxOpenHandles) throw HostError("Too many files are open.");
    handle = next_++;
    raw = fd.get();
    fds_.emplace(handle, std::move(fd));
  }
  auto taken = std::make_shared<std::promise<bool>>();
  std::future<bool> answer = taken->get_future();
  // Nothing closes `raw` before the link has duplicated it: only close() does, and the page cannot
  // ask for that before it knows the handle this call answers.
  link_.send(handle, raw, [taken](bool ok) { taken->set_value(ok); });
  if (page_took(answer)) return handle;
  {
    std::lock_guard lock(mutex_);
    fds_.erase(handle);
  }
  link_.withdraw(handle);
  return std::nullopt;
}

void FileHandles::close(std::uint32_t handle) {
  {
    std::lock_guard lock(mutex_);
    if (fds_.erase(handle) == 0) throw HostError("Unknown file handle.");
  }
  link_.withdraw(handle);
}

void FileHandles::send_all_again() {
  std::lock_guard lock(mutex_);
  for (const auto& [handle, fd] : fds_) link_.send(handle, fd.get(), [](bool) {});
}

std::size_t FileHandles::open_count() const {
  std::lock_guard lock(mutex_);
  return fds_.size();
}

}  // namespace korvia::commands::file_handles

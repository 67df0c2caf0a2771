#include "commands/file_handles/file_handles.hpp"

#include <fcntl.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include "base/errors.hpp"
#include "base/os_error.hpp"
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

// An anonymous memory file of `length` bytes whose size is sealed: the page writes into it but
// cannot make it grow.
UniqueFd make_buffer(std::uint64_t length) {
  UniqueFd fd(::memfd_create("korvia-save", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd.valid()) throw HostError(os_error_text(errno));
  if (::ftruncate(fd.get(), static_cast<off_t>(length)) != 0 ||
      ::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK) != 0) {
    throw HostError(os_error_text(errno));
  }
  return fd;
}

}  // namespace

std::optional<std::uint32_t> FileHandles::hand_over(UniqueFd fd, Access access) {
  std::uint32_t handle = 0;
  int raw = -1;
  {
    std::lock_guard lock(mutex_);
    if (entries_.size() >= kMaxOpenHandles) throw HostError("Too many files are open.");
    if (access == Access::Write &&
        std::count_if(entries_.begin(), entries_.end(), [](const auto& entry) {
          return entry.second.access == Access::Write;
        }) >= static_cast<std::ptrdiff_t>(kMaxOpenBuffers)) {
      throw HostError("Too many documents are being saved at once.");
    }
    handle = next_++;
    raw = fd.get();
    entries_.emplace(handle, Entry{std::move(fd), access});
  }
  auto taken = std::make_shared<std::promise<bool>>();
  std::future<bool> answer = taken->get_future();
  // Nothing closes `raw` before the link has duplicated it: only close() and take_buffer() do,
  // and the page cannot ask for those before it knows the handle this call answers.
  link_.send(handle, raw, access, [taken](bool ok) { taken->set_value(ok); });
  if (page_took(answer)) return handle;
  {
    std::lock_guard lock(mutex_);
    entries_.erase(handle);
  }
  link_.withdraw(handle);
  return std::nullopt;
}

std::optional<std::uint32_t> FileHandles::open(const open_file::OpenedFiles& opened,
                                               const std::string& path) {
  return hand_over(open_file::open_designated_file(opened, path), Access::Read);
}

std::optional<std::uint32_t> FileHandles::open_buffer(std::uint64_t length) {
  if (length > kMaxBufferBytes) throw HostError("The document is too large to save.");
  return hand_over(make_buffer(length), Access::Write);
}

UniqueFd FileHandles::take_buffer(std::uint32_t handle) {
  UniqueFd fd;
  {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(handle);
    if (found == entries_.end() || found->second.access != Access::Write) {
      throw HostError("Unknown save buffer.");
    }
    fd = std::move(found->second.fd);
    entries_.erase(found);
  }
  link_.withdraw(handle);
  // The page's copy may still be open until the withdrawal arrives: the seal stops any write
  // through it from now on, so what is saved is what the page had written when it asked.
  if (::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    throw HostError(os_error_text(errno));
  }
  return fd;
}

void FileHandles::close(std::uint32_t handle) {
  {
    std::lock_guard lock(mutex_);
    if (entries_.erase(handle) == 0) throw HostError("Unknown file handle.");
  }
  link_.withdraw(handle);
}

void FileHandles::send_all_again() {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [](const auto& entry) { return entry.second.access == Access::Write; });
  for (const auto& [handle, entry] : entries_) {
    link_.send(handle, entry.fd.get(), entry.access, [](bool) {});
  }
}

std::size_t FileHandles::open_count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace korvia::commands::file_handles

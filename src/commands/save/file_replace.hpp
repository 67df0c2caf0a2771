#pragma once
// Writing a document so that the target is either wholly replaced or left exactly as it was, with
// the target's owner and mode kept.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace korvia::commands::save {

// Whether a replacement refused with this errno means the target is busy or read-only.
bool is_busy_or_read_only(int err);

// The message for a target that is busy or read-only.
std::string busy_or_read_only_message(const std::string& name);

// Writes `bytes` to `target` through write_file_atomically(). `target` was resolved in advance
// (it holds no symbolic link), so a link in its folder path fails the save with ELOOP instead of
// steering it elsewhere. `name` is the display name used in messages. Throws HostError: failures
// creating, writing or flushing the temporary file carry the system's text alone; a busy or
// read-only target the busy_or_read_only_message(); any other replacement failure "“{name}” could
// not be saved: {reason}". On every failure the temporary file is removed and the target is
// untouched.
void replace_file(const std::filesystem::path& target, const std::string& name,
                  std::span<const std::uint8_t> bytes);

}  // namespace korvia::commands::save

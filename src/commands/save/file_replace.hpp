#pragma once
// Writing a file so that the target is either wholly replaced or left exactly as it was: the bytes
// go to a fresh sibling temporary file, which is flushed and then renamed over the target.

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/command_table.hpp"

namespace korvia::commands::save {

// ".{name}.{pid}-{nanoseconds}.korvia-tmp"
std::string temporary_name(const std::string& file_name, long pid, std::uint64_t nanoseconds);

// Whether a replacement refused with this errno means the target is busy or read-only.
bool is_busy_or_read_only(int err);

// The message for a target that is busy or read-only.
std::string busy_or_read_only_message(const std::string& name);

// Writes `bytes` to `target`. `name` is the display name used in messages. Throws HostError:
// failures creating, writing or flushing the temporary file carry the system's text alone; a busy
// or read-only target the busy_or_read_only_message(); any other replacement failure
// "“{name}” could not be saved: {reason}". On every failure the temporary file is removed and the
// target is untouched.
void replace_file(const std::filesystem::path& target, const std::string& name, const Bytes& bytes);

}  // namespace korvia::commands::save

#pragma once
// The `path` header of save_file: visible ASCII, percent-encoded UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace korvia::commands::save {

// The decoded path, or nothing when the header holds a character outside visible ASCII (tab
// allowed), a "%" not followed by two hexadecimal digits, or bytes that are not UTF-8.
std::optional<std::string> decode_path_header(std::string_view header);

}  // namespace korvia::commands::save

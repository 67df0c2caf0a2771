#pragma once
// Percent-decoding of request paths and header values.

#include <optional>
#include <string>
#include <string_view>

namespace korvia {

// Every "%XY" (two hexadecimal digits, either case) becomes the byte XY; other characters are
// kept. Nothing when a "%" is not followed by two hexadecimal digits.
std::optional<std::string> percent_decode(std::string_view text);

}  // namespace korvia

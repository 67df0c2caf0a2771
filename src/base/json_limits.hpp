#pragma once
// Limits applied to JSON text before it is parsed: parsed values are copied, compared and written
// out by recursive code, so a hostile nesting depth would overflow the stack.

#include <cstddef>
#include <string_view>

namespace korvia {

// Deeper than any value this program writes or accepts (signature art nests about five levels).
inline constexpr std::size_t kMaxJsonDepth = 64;

// Whether no array or object in `text` is nested deeper than `max_depth` levels. Brackets inside
// strings do not count. Linear, no allocation; malformed text is left for the parser to refuse.
bool json_depth_within(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

}  // namespace korvia

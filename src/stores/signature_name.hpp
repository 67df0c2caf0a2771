#pragma once
// The display name of a saved signature.

#include <optional>
#include <string>
#include <string_view>

namespace korvia::stores {

inline constexpr std::size_t kMaxSignatureNameChars = 60;

// White space trimmed from both ends, then every control character (U+0000-U+001F,
// U+007F-U+009F) dropped, then at most 60 characters kept. Nothing when the result is empty.
// `name` must be valid UTF-8.
std::optional<std::string> clean_signature_name(std::string_view name);

}  // namespace korvia::stores

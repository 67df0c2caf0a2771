#pragma once
// The prepared feedback message: subject, body and the mailto URL that carries them.

#include <string>
#include <string_view>

namespace korvia::platform {

std::string feedback_subject(std::string_view version);
std::string feedback_body(std::string_view version, std::string_view system_description);

// Line feeds become CR LF; then every UTF-8 byte other than A-Z a-z 0-9 - . _ ~ is written as
// %XX in upper-case hexadecimal.
std::string mailto_encode(std::string_view text);

// "mailto:{address}?subject=…&body=…"; the address is taken as it stands.
std::string feedback_mailto(std::string_view address, std::string_view version,
                            std::string_view system_description);

}  // namespace korvia::platform

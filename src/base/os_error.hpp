#pragma once
// System error texts as the UI layer shows them: the C library's sentence and the error number.

#include <string>

namespace korvia {

// strerror(err) + " (os error N)"
std::string os_error_text(int err);

}  // namespace korvia

#pragma once
// A failure of checking, downloading, verifying or installing an update. Its text is shown to the
// user as it is.

#include <stdexcept>
#include <string>

namespace korvia::commands::updates {

class UpdateError : public std::runtime_error {
 public:
  explicit UpdateError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace korvia::commands::updates

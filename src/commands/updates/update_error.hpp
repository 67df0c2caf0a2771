#pragma once
// A failure of checking, downloading, verifying or installing an update. Its text is shown to the
// user as it is.

#include <string>

#include "base/errors.hpp"

namespace korvia::commands::updates {

class UpdateError : public HostError {
 public:
  explicit UpdateError(const std::string& message) : HostError(message) {}
};

}  // namespace korvia::commands::updates

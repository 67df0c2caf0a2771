#pragma once
// The failures a command answers with. Their text reaches the UI layer unchanged.

#include <stdexcept>

namespace korvia {

// A command failure. Its text reaches the UI layer unchanged as the call's rejection reason.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure of the host itself rather than of the request (a handler threw something unexpected).
// The channel answers it with a server-error status; the UI layer still sees only the text.
class InternalError : public HostError {
 public:
  using HostError::HostError;
};

}  // namespace korvia

#pragma once
// The desktop's default handler for a URI or a file, through GIO.

#include <stdexcept>
#include <string>

namespace korvia::platform {

class ShellError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opens `uri` with the user's default application. Throws ShellError with the system's message.
void open_with_default_handler(const std::string& uri);

// The file URI of an absolute path, percent-encoded as URIs require.
std::string file_uri(const std::string& path);

}  // namespace korvia::platform

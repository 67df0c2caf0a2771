#pragma once
// Reading a request body from a stream into one buffer, without blocking the main loop and
// without holding more than the command accepts.

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/bytes.hpp"

namespace korvia::channel {

struct BodyRead {
  enum class Outcome { Complete, TooLarge, Failed };
  Outcome outcome = Outcome::Complete;
  Bytes body;         // Complete: the whole body
  std::string error;  // Failed: the stream's message
};

// Reads `input` to its end on the thread-default main context and calls `done` once. The bytes go
// straight into the buffer handed to `done` (no second copy), sized once from `declared` when
// that is within `limit`; reading stops with TooLarge as soon as more than `limit` bytes came,
// whatever was declared. With `wipe` (a body carrying secrets) every buffer the reading leaves
// behind is zeroed: those outgrown and the partial body of a failed or refused read.
void read_body(GInputStream* input, std::optional<std::uint64_t> declared, std::uint64_t limit,
               bool wipe, std::function<void(BodyRead)> done);

}  // namespace korvia::channel

#include "channel/body_reader.hpp"

#include <algorithm>
#include <memory>

#include "base/glib_ptr.hpp"
#include "base/secret.hpp"

namespace korvia::channel {
namespace {

// Growth of a buffer whose final size is not declared.
constexpr std::size_t kFirstChunk = 65536;

struct Reading {
  GObjectPtr<GInputStream> input;
  std::uint64_t limit = 0;
  bool wipe = false;
  Bytes buffer;
  std::size_t filled = 0;
  std::function<void(BodyRead)> done;
};

void read_more(std::unique_ptr<Reading> reading);

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reading> reading(static_cast<Reading*>(data));
  GError* raw_error = nullptr;
  const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &raw_error);
  const GErrorPtr error(raw_error);
  if (got < 0) {
    if (reading->wipe) wipe_buffer(reading->buffer);
    reading->done({BodyRead::Outcome::Failed, {}, error ? error->message : "unknown error"});
    return;
  }
  if (got == 0) {
    reading->buffer.resize(reading->filled);
    reading->done({BodyRead::Outcome::Complete, std::move(reading->buffer), {}});
    return;
  }
  reading->filled += static_cast<std::size_t>(got);
  if (reading->filled > reading->limit) {
    if (reading->wipe) wipe_buffer(reading->buffer);
    reading->done({BodyRead::Outcome::TooLarge, {}, {}});
    return;
  }
  read_more(std::move(reading));
}

void read_more(std::unique_ptr<Reading> reading) {
  Reading& state = *reading;
  if (state.filled == state.buffer.size()) {
    // One byte past the limit is room enough to see that a body is too large.
    const std::uint64_t most = state.limit + 1;
    const std::uint64_t grown = std::max<std::uint64_t>(kFirstChunk, state.buffer.size() * 2);
    const auto size = static_cast<std::size_t>(std::min(most, grown));
    if (state.wipe && state.buffer.capacity() != 0) {
      // Moved by hand, so the outgrown buffer is zeroed before it is freed.
      Bytes larger(size);
      std::copy_n(state.buffer.begin(), state.filled, larger.begin());
      wipe_buffer(state.buffer);
      state.buffer = std::move(larger);
    } else {
      state.buffer.resize(size);
    }
  }
  g_input_stream_read_async(state.input.get(), state.buffer.data() + state.filled,
                            state.buffer.size() - state.filled, G_PRIORITY_DEFAULT, nullptr,
                            on_read, reading.release());
}

}  // namespace

void read_body(GInputStream* input, std::optional<std::uint64_t> declared, std::uint64_t limit,
               bool wipe, std::function<void(BodyRead)> done) {
  auto reading = std::make_unique<Reading>();
  reading->input = retain(input);
  reading->limit = limit;
  reading->wipe = wipe;
  reading->done = std::move(done);
  // The declared length and one byte more, to read the end without growing the buffer.
  if (declared && *declared <= limit)
    reading->buffer.resize(static_cast<std::size_t>(*declared + 1));
  read_more(std::move(reading));
}

}  // namespace korvia::channel

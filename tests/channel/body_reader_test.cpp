// Reading request bodies from a stream: whole bodies, declared lengths that are wrong, and bodies
// over the limit stopped while they are read.

#include "channel/body_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/glib_ptr.hpp"

namespace korvia::channel {
namespace {

// Feeds `text` in pieces of at most `piece` bytes, as a socket would.
class PiecewiseStream {
 public:
  PiecewiseStream(const std::string& text, std::size_t piece)
      : stream_(g_memory_input_stream_new()) {
    for (std::size_t at = 0; at < text.size(); at += piece) {
      const std::string part = text.substr(at, piece);
      g_memory_input_stream_add_data(G_MEMORY_INPUT_STREAM(stream_.get()),
                                     g_memdup2(part.data(), part.size()),
                                     static_cast<gssize>(part.size()), g_free);
    }
  }
  GInputStream* get() const { return stream_.get(); }

 private:
  GObjectPtr<GInputStream> stream_;
};

BodyRead read_all(const std::string& text, std::size_t piece, std::optional<std::uint64_t> declared,
                  std::uint64_t limit) {
  PiecewiseStream stream(text, piece);
  std::optional<BodyRead> result;
  read_body(stream.get(), declared, limit, [&](BodyRead read) { result = std::move(read); });
  while (!result) g_main_context_iteration(nullptr, TRUE);
  return std::move(*result);
}

TEST(BodyReader, ReadsWholeBodiesAndStopsAtTheLimit) {
  const std::string big(200000, 'b');
  struct Case {
    std::string text;
    std::size_t piece;
    std::optional<std::uint64_t> declared;
    std::uint64_t limit;
    BodyRead::Outcome outcome;
  };
  using Outcome = BodyRead::Outcome;
  const Case cases[] = {
      {"", 1, std::nullopt, 10, Outcome::Complete},
      {"", 1, 0, 10, Outcome::Complete},
      {"exactly10!", 3, 10, 10, Outcome::Complete},
      {"exactly10!", 3, std::nullopt, 10, Outcome::Complete},
      {big, 4096, std::nullopt, 200000, Outcome::Complete},  // grows past the first chunk
      {big, 4096, 100, 200000, Outcome::Complete},           // declared too little
      {"short", 2, 1000, 1000, Outcome::Complete},           // declared too much
      {"eleven byte", 4, std::nullopt, 10, Outcome::TooLarge},
      {"eleven byte", 4, 5, 10, Outcome::TooLarge},
      {big, 4096, std::nullopt, 70000, Outcome::TooLarge},
  };
  for (const Case& c : cases) {
    const BodyRead read = read_all(c.text, c.piece, c.declared, c.limit);
    EXPECT_EQ(read.outcome, c.outcome) << c.text.size() << " limit " << c.limit;
    if (c.outcome == Outcome::Complete) {
      EXPECT_EQ(std::string(read.body.begin(), read.body.end()), c.text);
    } else {
      EXPECT_TRUE(read.body.empty());
    }
  }
}

}  // namespace
}  // namespace korvia::channel

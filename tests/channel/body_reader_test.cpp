// Reading request bodies from a stream: whole bodies, declared lengths that are wrong, and bodies
// over the limit stopped while they are read.

#include "channel/body_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/glib_ptr.hpp"
#include "wipe_watch.hpp"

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
                  std::uint64_t limit, bool wipe = false) {
  PiecewiseStream stream(text, piece);
  std::optional<BodyRead> result;
  read_body(stream.get(), declared, limit, wipe, [&](BodyRead read) { result = std::move(read); });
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

TEST(BodyReader, ASecretBodyLeavesOnlyZeroedBuffersBehind) {
  // Distinct bytes, so each wiped region shows which part of the body it held.
  std::string body(200000, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  using Outcome = BodyRead::Outcome;
  struct Case {
    std::uint64_t limit;
    bool wipe;
    Outcome outcome;
    std::vector<std::size_t> wiped;  // the body prefixes zeroed, in order
  };
  const Case cases[] = {
      // Outgrows its 64 KiB and 128 KiB buffers; the last one is handed over whole.
      {200000, true, Outcome::Complete, {65536, 131072}},
      // Outgrows the first buffer; the second, sized to one byte past the limit, is refused.
      {100000, true, Outcome::TooLarge, {65536, 100001}},
      {200000, false, Outcome::Complete, {}},
      {100000, false, Outcome::TooLarge, {}},
  };
  for (const Case& c : cases) {
    const testing::WipeWatch watch;
    const BodyRead read = read_all(body, 4096, std::nullopt, c.limit, c.wipe);
    EXPECT_EQ(read.outcome, c.outcome) << c.limit << (c.wipe ? " wiped" : "");
    const std::vector<std::string> wiped = watch.wiped();
    ASSERT_EQ(wiped.size(), c.wiped.size()) << c.limit << (c.wipe ? " wiped" : "");
    for (std::size_t i = 0; i < wiped.size(); ++i) {
      EXPECT_TRUE(wiped[i] == body.substr(0, c.wiped[i]))
          << "region " << i << " of " << wiped[i].size() << " bytes, limit " << c.limit;
    }
  }
}

}  // namespace
}  // namespace korvia::channel

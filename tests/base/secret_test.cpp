// Buffers that held signature plaintext are zeroed before they are freed.
#include "base/secret.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace korvia {
namespace {

// What each buffer held when it was given back.
std::vector<std::string> returned_buffers;

// Before it frees a buffer, this allocator records the bytes the buffer still holds, so the test
// can see what the wiping layer above it left behind.
template <typename T>
struct RecordingAllocator : std::allocator<T> {
  using value_type = T;
  RecordingAllocator() = default;
  // Rebinding needs a converting constructor; the allocator has no state to copy.
  template <typename U>
  RecordingAllocator(const RecordingAllocator<U>&) {}
  // Rebinding keeps the recording in place instead of falling back to std::allocator.
  template <typename U>
  struct rebind {
    using other = RecordingAllocator<U>;
  };
  void deallocate(T* pointer, std::size_t count) {
    returned_buffers.emplace_back(reinterpret_cast<const char*>(pointer), count * sizeof(T));
    std::allocator<T>::deallocate(pointer, count);
  }
};

// WipingAllocator sits on top of the recording allocator, so what is recorded is each buffer as it
// stood after WipingAllocator had acted on it.
TEST(SecretTest, EveryBufferAGrowingStringLeavesBehindIsZeroed) {
  using Recorded = std::basic_string<char, std::char_traits<char>,
                                     WipingAllocator<char, RecordingAllocator<char>>>;
  // The record is global, so entries from earlier runs are cleared first.
  returned_buffers.clear();
  {
    Recorded text;
    for (int i = 0; i < 200; ++i) text += "my signature ";  // grows through several buffers
  }
  // The growing string frees several old buffers, and the scope end frees the last one, so both
  // cases are checked.
  ASSERT_GE(returned_buffers.size(), 3u);
  for (const std::string& buffer : returned_buffers) {
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == '\0'; }))
        << buffer.substr(0, 40);
  }
}

TEST(SecretTest, WipeJsonOverwritesStringsAndNumbersAndKeepsTheShape) {
  nlohmann::json art = {{"type", "text"},
                        {"text", "Jane Doe"},
                        {"strokes", {{{"x", 12.5}, {"y", -3}}, {{"x", 7u}, {"pressed", true}}}}};
  // Strings are overwritten with NUL bytes of the same length ("Jane Doe" gives 8 NULs). Numbers
  // become zero of their own type, booleans become false, and keys and structure stay.
  wipe_json(art);
  EXPECT_EQ(art["type"].get<std::string>(), std::string(4, '\0'));
  EXPECT_EQ(art["text"].get<std::string>(), std::string(8, '\0'));
  EXPECT_EQ(art["strokes"][0]["x"].get<double>(), 0.0);
  EXPECT_EQ(art["strokes"][0]["y"].get<int>(), 0);
  EXPECT_EQ(art["strokes"][1]["x"].get<unsigned>(), 0u);
  EXPECT_EQ(art["strokes"][1]["pressed"].get<bool>(), false);
}

TEST(SecretTest, DumpSecretWritesCompactJsonAsDumpDoes) {
  struct Case {
    nlohmann::json value;
    const char* expected;
  };
  const Case cases[] = {
      {{{"a", {1, 2.5, "x\"y"}}}, R"({"a":[1,2.5,"x\"y"]})"},
      {"\xff", "\"\xef\xbf\xbd\""},  // invalid UTF-8 replaced, not thrown
      {nlohmann::json::array(), "[]"},
  };
  for (const Case& c : cases) {
    // The prefix shows that dump_secret appends to the string rather than replacing it.
    SecretString out = "prefix:";
    dump_secret(c.value, out);
    EXPECT_EQ(out, SecretString("prefix:") + c.expected);
  }
}

}  // namespace
}  // namespace korvia

// The web process extension's descriptor table and the reads scripts make through it.

#include "extension/handle_table.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace korvia::testing {
namespace {

using extension::HandleTable;
using extension::kMaxSingleRead;

// Opens the path read-only with close-on-exec and wraps the raw descriptor in a UniqueFd without
// checking the result.
UniqueFd open_read_only(const std::filesystem::path& path) {
  return UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

// Each test gets a fresh directory holding a.pdf with a known byte pattern, already registered in
// the table under handle 9.
class HandleTableTest : public ::testing::Test {
 protected:
  HandleTableTest() {
    // byte i is i mod 251, 5 MiB long: more than one read may take.
    bytes_.resize(5 * 1048576);
    // 251 divides no power of two, so the pattern never lines up with power-of-two read sizes, and
    // a read from the wrong offset shows up as wrong bytes.
    for (std::size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = static_cast<char>(i % 251);
    write_file(dir_ / "a.pdf", bytes_);
    table_.add(9, open_read_only(dir_ / "a.pdf"));
  }

  TempDir dir_;
  std::string bytes_;
  HandleTable table_;
};

// Each case is an offset, a requested length and the count read_into must return. That is at most
// kMaxSingleRead per call, fewer when the file ends first, and zero rather than an error at or
// past the end.
TEST_F(HandleTableTest, ReadsUpToTheBoundOrTheEnd) {
  const std::size_t size = bytes_.size();
  const struct {
    std::uint64_t offset;
    std::size_t length;
    std::size_t expected;
  } cases[] = {
      {0, 10, 10},
      {1000, 262144, 262144},
      {0, size, kMaxSingleRead},  // bounded: the caller asks again for the rest
      {size - 3, 10, 3},          // the file ends first
      {size, 10, 0},              // at the end
      {size + 100, 10, 0},        // past it
  };
  for (const auto& c : cases) {
    // Filling the target with 0xEE first lets the test confirm that bytes past the returned count
    // stay untouched.
    std::vector<std::uint8_t> target(c.length, 0xEE);
    const auto result = table_.read_into(9, c.offset, target.data(), target.size());
    ASSERT_TRUE(std::holds_alternative<std::size_t>(result)) << c.offset;
    const std::size_t got = std::get<std::size_t>(result);
    EXPECT_EQ(got, c.expected) << c.offset;
    for (std::size_t i = 0; i < got; ++i) {
      // The byte at file offset n must equal n mod 251, so the case at offset 1000 starts with
      // 1000 mod 251 = 247.
      ASSERT_EQ(target[i], (c.offset + i) % 251) << c.offset << "+" << i;
    }
    if (got < target.size()) {
      EXPECT_EQ(target[got], 0xEE) << "nothing written past the count";
    }
  }
}

// Handle 8 was never added. After handle 9 is closed, a second close returns false, reads give the
// same unknown-handle error, and the table is empty.
TEST_F(HandleTableTest, UnknownAndClosedHandlesAreErrors) {
  std::uint8_t target[4];
  EXPECT_EQ(std::get<std::string>(table_.read_into(8, 0, target, 4)),
            "readInto: unknown file handle");
  EXPECT_TRUE(table_.close(9));
  EXPECT_FALSE(table_.close(9));
  EXPECT_EQ(std::get<std::string>(table_.read_into(9, 0, target, 4)),
            "readInto: unknown file handle");
  EXPECT_EQ(table_.size(), 0u);
}

// Adding b.pdf under the existing handle 9 replaces a.pdf's descriptor instead of adding an entry.
// An 8-byte read therefore returns the new file's 4 bytes, and the size stays 1.
TEST_F(HandleTableTest, AddingUnderAKnownHandleReplacesItsDescriptor) {
  write_file(dir_ / "b.pdf", "BBBB");
  table_.add(9, open_read_only(dir_ / "b.pdf"));
  std::uint8_t target[8];
  EXPECT_EQ(std::get<std::size_t>(table_.read_into(9, 0, target, 8)), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(target), 4), "BBBB");
  EXPECT_EQ(table_.size(), 1u);
}

// A save buffer as the host makes one: a memory file whose size cannot change.
UniqueFd sealed_buffer(std::size_t size) {
  // Sealing is allowed at creation. After ftruncate sets the size, the grow and shrink seals fix
  // it, while writes inside it stay possible.
  UniqueFd fd(::memfd_create("test-buffer", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  EXPECT_EQ(::ftruncate(fd.get(), static_cast<off_t>(size)), 0);
  EXPECT_EQ(::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK), 0);
  return fd;
}

// The buffer goes into the table under handle 4 in write mode. A duplicate descriptor kept outside
// the table acts as the host side and reads the result back.
TEST_F(HandleTableTest, WritesOnlyIntoSaveBuffersAndWithinTheirSize) {
  UniqueFd buffer = sealed_buffer(8);
  // F_DUPFD_CLOEXEC gives a second descriptor on the same memory file, so writes made through the
  // table are visible through host.
  const int host_side = ::fcntl(buffer.get(), F_DUPFD_CLOEXEC, 0);
  UniqueFd host(host_side);
  table_.add(4, std::move(buffer), extension::Mode::Write);
  const auto text = [](const char* t) { return reinterpret_cast<const std::uint8_t*>(t); };

  EXPECT_EQ(std::get<std::size_t>(table_.write_from(4, 0, text("abcd"), 4)), 4u);
  EXPECT_EQ(std::get<std::size_t>(table_.write_from(4, 4, text("EFGH"), 4)), 4u);
  // A zero-length write exactly at the end of the 8-byte buffer succeeds and returns 0.
  EXPECT_EQ(std::get<std::size_t>(table_.write_from(4, 8, text(""), 0)), 0u);
  // A write must end within the buffer: 6+3 = 9 exceeds 8, offset 9 is past the end even for zero
  // bytes, and 2^53 is far beyond it. Handle 9 is a read-mode file and handle 5 is unknown, and
  // both get the same unknown-buffer error.
  const struct {
    std::uint32_t handle;
    std::uint64_t offset;
    std::size_t length;
    std::string error;
  } refused[] = {
      {4, 6, 3, "writeFrom: the bytes do not fit in the save buffer"},
      {4, 9, 0, "writeFrom: the bytes do not fit in the save buffer"},
      {4, std::uint64_t{1} << 53, 1, "writeFrom: the bytes do not fit in the save buffer"},
      {9, 0, 1, "writeFrom: unknown save buffer"},  // a file to read, not a buffer
      {5, 0, 1, "writeFrom: unknown save buffer"},
  };
  for (const auto& c : refused) {
    const auto result = table_.write_from(c.handle, c.offset, text("zzz"), c.length);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.handle << "@" << c.offset;
    EXPECT_EQ(std::get<std::string>(result), c.error) << c.handle << "@" << c.offset;
  }
  char content[9] = {};
  // Reading all 8 bytes through the host descriptor shows only the two accepted writes, with no z
  // bytes from the refused ones.
  EXPECT_EQ(::pread(host.get(), content, 8, 0), 8);
  EXPECT_STREQ(content, "abcdEFGH");
  // What the page wrote reads back through the same handle.
  std::uint8_t back[8];
  // Asking for 8 bytes from offset 2 of the 8-byte buffer returns 6, so a write-mode handle also
  // serves read_into.
  EXPECT_EQ(std::get<std::size_t>(table_.read_into(4, 2, back, 8)), 6u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 6), "cdEFGH");
}

// integral_in_range accepts a double only if it is finite, not negative, has no fraction and is at
// most the bound, then writes it to out. 4294967296 is one over the bound, and out is checked only
// when the value passes.
TEST(ScriptNumbers, OnlyNonNegativeIntegersWithinTheBoundPass) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    bool passes;
    std::uint64_t expected;
  } cases[] = {
      {0, true, 0},   {7, true, 7},    {4294967295.0, true, 4294967295u}, {4294967296.0, false, 0},
      {-1, false, 0}, {1.5, false, 0}, {std::nan(""), false, 0},          {inf, false, 0},
  };
  for (const auto& c : cases) {
    std::uint64_t out = 0;
    EXPECT_EQ(extension::integral_in_range(c.value, 4294967295u, out), c.passes) << c.value;
    if (c.passes) {
      EXPECT_EQ(out, c.expected) << c.value;
    }
  }
}

}  // namespace
}  // namespace korvia::testing

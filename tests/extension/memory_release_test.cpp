// WebKit's memory release as the web process extension finds it and runs it on the page's request.

#include "extension/memory_release.hpp"

#include <glib.h>
#include <gtest/gtest.h>

namespace korvia::testing {
namespace {

using extension::find_memory_release;
using extension::kPressureHandlerSymbol;
using extension::kReleaseMemorySymbol;
using extension::MemoryRelease;
using extension::ReleaseRequests;

TEST(MemoryReleaseTest, FindsTheInstalledEnginesEntryPoints) {
  // This program links the same engine the web process runs.
  EXPECT_TRUE(find_memory_release().available());
}

TEST(MemoryReleaseTest, OffersNothingWhenEitherEntryPointIsMissing) {
  EXPECT_FALSE(find_memory_release("korvia_no_such_handler", kReleaseMemorySymbol).available());
  EXPECT_FALSE(find_memory_release(kPressureHandlerSymbol, "korvia_no_such_release").available());
}

int runs = 0;
void count_run(const MemoryRelease&) { ++runs; }

// A stand-in release that is available; its functions are never called by count_run.
MemoryRelease stand_in() {
  MemoryRelease release;
  release.handler = +[]() -> void* { return nullptr; };
  release.release = +[](void*, bool, bool) {};
  return release;
}

// Iterates the default main context until `runs` reaches `count` (or a generous bound).
void run_until(int count) {
  for (int i = 0; i < 10000 && runs < count; ++i) g_main_context_iteration(nullptr, TRUE);
}

class ReleaseRequestsTest : public ::testing::Test {
 protected:
  ReleaseRequestsTest() { runs = 0; }
};

TEST_F(ReleaseRequestsTest, RequestsBeforeTheLoopIsIdleMakeOneRelease) {
  ReleaseRequests requests(stand_in(), &count_run);
  EXPECT_TRUE(requests.request());
  EXPECT_TRUE(requests.request());
  EXPECT_EQ(runs, 0) << "a release never runs inside the call that asked for it";
  run_until(1);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(requests.pending());
  // A later request is a new release.
  EXPECT_TRUE(requests.request());
  run_until(2);
  EXPECT_EQ(runs, 2);
}

TEST_F(ReleaseRequestsTest, ACancelledRequestDoesNotRun) {
  ReleaseRequests requests(stand_in(), &count_run);
  requests.request();
  requests.cancel();
  EXPECT_FALSE(requests.pending());
  ASSERT_TRUE(requests.request());
  run_until(1);
  // Only the request after the cancel ran; wait for nothing more than the loop's idle turn.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(runs, 1);
}

TEST_F(ReleaseRequestsTest, WithoutTheEntryPointsRequestsAreRefused) {
  ReleaseRequests requests(MemoryRelease{}, &count_run);
  EXPECT_FALSE(requests.available());
  EXPECT_FALSE(requests.request());
  EXPECT_FALSE(requests.pending());
}

}  // namespace
}  // namespace korvia::testing

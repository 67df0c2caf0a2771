#pragma once
// Start-up timestamps for the benchmarks: with KORVIA_BENCH set, each step of the launch prints
// "korvia-bench mark <µs since 1970> <step>" on stderr (tools/bench/startup.sh reads them).

#include <glib.h>

#include <cstdlib>

namespace korvia::window {

inline bool bench_logging() {
  static const bool enabled = std::getenv("KORVIA_BENCH") != nullptr;
  return enabled;
}

inline void bench_mark(const char* step) {
  if (bench_logging()) {
    g_printerr("korvia-bench mark %" G_GINT64_FORMAT " %s\n", g_get_real_time(), step);
  }
}

}  // namespace korvia::window

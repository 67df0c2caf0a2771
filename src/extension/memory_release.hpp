#pragma once
// WebKit's own memory release in the web process, on the page's request. Reading a long document
// leaves memory behind that only WebKit's critical release gives back (a full garbage collection
// together with the caches that keep dropped pages' text and layout): the script engine rarely
// runs a full collection on its own, and the process grew by tens of MiB per pass over a long
// document. The installed headers declare no way in, so the library's exported entry points are
// looked up at run time.

#include <glib.h>

namespace korvia::extension {

// WTF::MemoryPressureHandler::singleton() and its releaseMemory(Critical, Synchronous); both
// enumerations are bool-sized.
inline constexpr char kPressureHandlerSymbol[] = "_ZN3WTF21MemoryPressureHandler9singletonEv";
inline constexpr char kReleaseMemorySymbol[] =
    "_ZN3WTF21MemoryPressureHandler13releaseMemoryENS_8CriticalENS_11SynchronousE";

struct MemoryRelease {
  void* (*handler)() = nullptr;
  void (*release)(void* handler, bool critical, bool synchronous) = nullptr;

  bool available() const { return handler != nullptr && release != nullptr; }
  // The critical, synchronous release: everything given back before it returns.
  void run() const { release(handler(), true, true); }
};

// The entry points among the libraries loaded in this process; not available when one is missing
// (another build of the engine), and callers then offer no release at all.
MemoryRelease find_memory_release(const char* handler_symbol = kPressureHandlerSymbol,
                                  const char* release_symbol = kReleaseMemorySymbol);

// Runs at most one release per burst of requests, from the main loop once it is idle, so it never
// runs inside the script that asked for it (whose stack would keep its garbage alive).
class ReleaseRequests {
 public:
  using Run = void (*)(const MemoryRelease& release);

  explicit ReleaseRequests(MemoryRelease release, Run run = &run_release)
      : release_(release), run_(run) {}
  ~ReleaseRequests() { cancel(); }
  ReleaseRequests(const ReleaseRequests&) = delete;
  ReleaseRequests& operator=(const ReleaseRequests&) = delete;

  bool available() const { return release_.available(); }
  // Schedules a release; false when none is available.
  bool request();
  // Drops a pending request, such as when the document that asked goes away.
  void cancel();
  bool pending() const { return source_ != 0; }

 private:
  static void run_release(const MemoryRelease& release) { release.run(); }
  static gboolean on_idle(gpointer self);

  MemoryRelease release_;
  Run run_;
  guint source_ = 0;
};

}  // namespace korvia::extension

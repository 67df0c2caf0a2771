/*
 * Looks up the engine's release entry points at run time and turns page requests into one idle
 * callback on the GLib main loop.
 */
#include "extension/memory_release.hpp"

#include <dlfcn.h>

namespace korvia::extension {

MemoryRelease find_memory_release(const char* handler_symbol, const char* release_symbol) {
  MemoryRelease found;
  // RTLD_DEFAULT searches every library already loaded; a missing symbol gives null, and
  // available() then stays false.
  found.handler = reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, handler_symbol));
  found.release =
      reinterpret_cast<void (*)(void*, bool, bool)>(dlsym(RTLD_DEFAULT, release_symbol));
  return found;
}

bool ReleaseRequests::request() {
  if (!available()) return false;
  // A nonzero source means a release is already queued, so repeated requests share it.
  if (source_ == 0) source_ = g_idle_add(&ReleaseRequests::on_idle, this);
  return true;
}

void ReleaseRequests::cancel() {
  if (source_ != 0) g_source_remove(source_);
  source_ = 0;
}

gboolean ReleaseRequests::on_idle(gpointer self) {
  auto& requests = *static_cast<ReleaseRequests*>(self);
  // Cleared before running, so a request made during the release queues a new one.
  requests.source_ = 0;
  requests.run_(requests.release_);
  return G_SOURCE_REMOVE;
}

}  // namespace korvia::extension

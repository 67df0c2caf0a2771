#include "window/web_context.hpp"

namespace korvia::window {
namespace {

// By default WebKit lets its web process grow to a third of min(3 GiB, memory) before it drops its
// caches, and to half of it before it collects garbage in full. A reading leaves about 25 KiB
// behind for every page it passes that only such a release gives back, so each pass over a long
// file grew the process as much as the first and nothing stopped it short of 1.5 GB. These
// thresholds sit just above what one reading of a long file holds: caches are dropped past about
// 200 MB and garbage collected in full past about 300 MB, checked every half minute as WebKit does
// by default. A process still over a threshold releases again at the next check.
constexpr guint kMemoryLimitMiB = 600;
constexpr double kConservativeThreshold = 0.33;
constexpr double kStrictThreshold = 0.5;
constexpr double kPollSeconds = 30;

}  // namespace

GObjectPtr<WebKitWebContext> make_web_context() {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, kMemoryLimitMiB);
  webkit_memory_pressure_settings_set_conservative_threshold(settings, kConservativeThreshold);
  webkit_memory_pressure_settings_set_strict_threshold(settings, kStrictThreshold);
  webkit_memory_pressure_settings_set_poll_interval(settings, kPollSeconds);
  GObjectPtr<WebKitWebContext> context(WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", settings, nullptr)));
  webkit_memory_pressure_settings_free(settings);
  return context;
}

}  // namespace korvia::window

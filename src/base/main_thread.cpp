#include "base/main_thread.hpp"

#include <glib.h>

#include <memory>

namespace korvia {

void post_to_main(std::function<void()> task) {
  // An idle source rather than g_main_context_invoke: invoke runs the task at once on the calling
  // thread when that thread can acquire the context, which a worker may do while the loop sleeps.
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      owned.release(), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

}  // namespace korvia

/*
 * Runs a task on the default GLib main context: directly when the caller owns that context,
 * otherwise queued for its loop.
 */
#include "app/main_thread.hpp"

#include <glib.h>

#include <memory>

namespace korvia {

void post_to_main(std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // Runs once; the destroy notify below then deletes the heap copy.
        return G_SOURCE_REMOVE;
      },
      owned.release(), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace korvia

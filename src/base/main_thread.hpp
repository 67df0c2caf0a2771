#pragma once
// Hands work to the GTK main thread from any thread.

#include <functional>

namespace korvia {

// Queues `task` on the default main context. It always runs on a later turn of the loop, never
// inside this call, whichever thread calls. When the loop has already stopped the task is never run
// and is released with the context.
void post_to_main(std::function<void()> task);

}  // namespace korvia

/*
 * Runs submitted tasks on a fixed set of threads that share one FIFO queue guarded by a mutex. The
 * destructor raises a stop flag; threads keep draining the queue and leave only once it is empty,
 * then are joined.
 */
#include "app/worker_pool.hpp"

#include <cstdio>
#include <exception>

namespace korvia {

WorkerPool::WorkerPool(std::size_t threads) {
  threads_.reserve(threads);
  // Threads start in the constructor body, after every member they use is already built.
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // The queue is empty here only while stopping, so queued work still runs before a thread
      // exits.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      task();
    } catch (const std::exception& e) {
      // Tasks report their own failures; one escaping here must not end the process.
      std::fprintf(stderr, "korvia: worker task failed: %s\n", e.what());
    }
  }
}

}  // namespace korvia

/*
 * Runs tasks on a fixed set of threads that take work from one queue under one mutex. A keyed task
 * passes through waiting_, which holds a deque for its key while a task with that key runs. When
 * that task finishes, it queues the next task with the same key. stop sets stopping_, wakes the
 * workers and joins them; workers drain queued and waiting tasks before they return.
 */
#include "channel/worker_pool.hpp"

#include <cstdio>
#include <exception>

namespace korvia::channel {

WorkerPool::WorkerPool(std::size_t threads) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() { stop(); }

void WorkerPool::stop() {
  {
    std::lock_guard lock(mutex_);
    // A second stop after a finished one returns at once.
    if (stopping_ && threads_.empty()) return;
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) {
    // A pool thread that calls stop does not try to join itself.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
  }
  threads_.clear();
}

void WorkerPool::enqueue_locked(std::function<void()> task) { queue_.push_back(std::move(task)); }

// Wraps a keyed task so that, once it has run (or failed), the next task waiting on its key is
// queued.
std::function<void()> WorkerPool::keyed(std::function<void()> task, const std::string& key) {
  return [this, task = std::move(task), key]() {
    struct Release {
      WorkerPool* pool;
      const std::string& key;
      // A destructor, so the key is released whether the task returns or throws.
      ~Release() {
        std::lock_guard lock(pool->mutex_);
        auto waiting = pool->waiting_.find(key);
        // No task is waiting, so the key is dropped and the next submit with it goes straight to
        // the queue.
        if (waiting->second.empty()) {
          pool->waiting_.erase(waiting);
        } else {
          // The next waiting task is wrapped again and the key stays in waiting_, so arrival order
          // holds.
          pool->enqueue_locked(pool->keyed(std::move(waiting->second.front()), key));
          waiting->second.pop_front();
        }
        // notify_all also wakes workers in run that are waiting for waiting_ to empty.
        pool->wake_.notify_all();
      }
    } release{this, key};
    task();
  };
}

void WorkerPool::submit(std::function<void()> task, const std::string& key) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    if (key.empty()) {
      enqueue_locked(std::move(task));
    } else if (auto busy = waiting_.find(key); busy != waiting_.end()) {
      busy->second.push_back(std::move(task));
      return;
    } else {
      // An empty deque marks the key as busy while this task runs.
      waiting_.emplace(key, std::deque<std::function<void()>>{});
      enqueue_locked(keyed(std::move(task), key));
    }
  }
  wake_.notify_one();
}

void WorkerPool::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Waiting keyed tasks still count as queued work while their key's task runs.
      if (queue_.empty()) {
        if (waiting_.empty()) return;
        // Stays while keyed tasks wait, because their running predecessor will queue them.
        wake_.wait(lock, [this] { return !queue_.empty() || waiting_.empty(); });
        if (queue_.empty()) return;
      }
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      task();
    } catch (const std::exception& e) {
      // Tasks report their own failures; one escaping here must not end the process.
      std::fprintf(stderr, "korvia: worker task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "korvia: worker task failed\n");
    }
  }
}

}  // namespace korvia::channel

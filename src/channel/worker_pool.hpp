#pragma once
// A small pool of threads for the commands that wait on a disk, a keyring or a child process, so
// such a command never blocks the GTK main thread. Tasks given one key run one after the other in
// the order submitted, so two saves to one file never interleave; other tasks run side by side.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvia::channel {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();  // stop()
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs `task` on a pool thread. An empty key orders nothing; a task with a key starts only once
  // every earlier task with the same key has finished. Ignored once the pool stops.
  void submit(std::function<void()> task, const std::string& key = {});

  // Finishes the tasks already queued (their keys' order kept), then joins the threads. Tasks
  // submitted from now on are dropped.
  void stop();

 private:
  void run();
  void enqueue_locked(std::function<void()> task);
  std::function<void()> keyed(std::function<void()> task, const std::string& key);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  // key -> tasks waiting for the running task of that key; present while one runs
  std::map<std::string, std::deque<std::function<void()>>> waiting_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace korvia::channel

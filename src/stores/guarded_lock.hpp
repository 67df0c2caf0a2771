#pragma once
// A lock that remembers when an unexpected exception left its critical section. HostError is a
// planned answer, not a fault, and leaves the lock healthy.

#include <mutex>
#include <utility>

#include "base/errors.hpp"

namespace korvia::stores {

class GuardedLock {
 public:
  // Runs `action` under the lock. When the lock is poisoned, runs `on_poisoned` instead (also
  // under the lock) and answers its result.
  template <typename Action, typename OnPoisoned>
  auto run(Action&& action, OnPoisoned&& on_poisoned) {
    std::lock_guard lock(mutex_);
    if (poisoned_) return std::forward<OnPoisoned>(on_poisoned)();
    try {
      return std::forward<Action>(action)();
    } catch (const HostError&) {
      throw;
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
};

}  // namespace korvia::stores

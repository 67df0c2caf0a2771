#pragma once
// Records what the secret module zeroes while a WipeWatch lives: each region as it was just before
// it was wiped. One watch at a time; wipes may come from any thread.

#include <mutex>
#include <string>
#include <vector>

#include "base/secret.hpp"

namespace korvia::testing {

class WipeWatch {
 public:
  WipeWatch() {
    std::lock_guard lock(mutex());
    regions().clear();
    set_wipe_observer(&record);
  }
  ~WipeWatch() { set_wipe_observer(nullptr); }
  WipeWatch(const WipeWatch&) = delete;
  WipeWatch& operator=(const WipeWatch&) = delete;

  // Whether a wiped region began with `text`.
  bool saw(const std::string& text) const {
    std::lock_guard lock(mutex());
    for (const std::string& region : regions()) {
      if (region.starts_with(text)) return true;
    }
    return false;
  }

  // How many wiped regions began with `text`.
  std::size_t times_seen(const std::string& text) const {
    std::lock_guard lock(mutex());
    std::size_t times = 0;
    for (const std::string& region : regions()) times += region.starts_with(text) ? 1 : 0;
    return times;
  }

  // Whether `text` appeared anywhere in a wiped region.
  bool saw_inside(const std::string& text) const {
    std::lock_guard lock(mutex());
    for (const std::string& region : regions()) {
      if (region.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::string> wiped() const {
    std::lock_guard lock(mutex());
    return regions();
  }

 private:
  static void record(const void* data, std::size_t size) {
    std::lock_guard lock(mutex());
    regions().emplace_back(static_cast<const char*>(data), size);
  }
  static std::mutex& mutex() {
    static std::mutex instance;
    return instance;
  }
  static std::vector<std::string>& regions() {
    static std::vector<std::string> instance;
    return instance;
  }
};

}  // namespace korvia::testing

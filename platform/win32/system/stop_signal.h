#pragma once

#include <atomic>

namespace kestrovane::win32 {

// Raised on the windows' thread to stop the work of another thread, which looks at it between
// two steps of its own (a copy, between two chunks).
class StopSignal {
 public:
  void Raise() { raised_.store(true); }
  void Clear() { raised_.store(false); }
  bool Raised() const { return raised_.load(); }

 private:
  std::atomic<bool> raised_{false};
};

}  // namespace kestrovane::win32

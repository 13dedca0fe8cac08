#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace kestrovane {

// How the windows' thread asks a work on another thread to stop: it keeps the StopSource, the
// work gets a StopToken and looks at it between two steps of its own (a copy, between two
// chunks). Ours rather than std::stop_token: this needs no thread support of the run-time, which
// the shipped Windows program does without.
//
// The state is shared and never lowered: each work gets a source of its own, so a stop can never
// be taken back before the work has seen it, and a token stays valid for as long as its work
// runs, whatever becomes of the one who started it.
class StopToken {
 public:
  StopToken() = default;  // never asked to stop
  bool StopRequested() const {
    if (looks_ != nullptr) looks_->fetch_add(1, std::memory_order_relaxed);
    return state_ != nullptr && state_->load();
  }
  // The same token, counting every look at it in `looks`: a work that looks now and then is
  // alive, one whose count stands still waits on something that does not answer.
  StopToken Counting(std::shared_ptr<std::atomic<std::uint64_t>> looks) const {
    StopToken counting = *this;
    counting.looks_ = std::move(looks);
    return counting;
  }

 private:
  friend class StopSource;
  explicit StopToken(std::shared_ptr<const std::atomic<bool>> state) : state_(std::move(state)) {}

  std::shared_ptr<const std::atomic<bool>> state_;
  std::shared_ptr<std::atomic<std::uint64_t>> looks_;
};

class StopSource {
 public:
  StopToken Token() const { return StopToken(state_); }
  void RequestStop() { state_->store(true); }

 private:
  std::shared_ptr<std::atomic<bool>> state_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace kestrovane

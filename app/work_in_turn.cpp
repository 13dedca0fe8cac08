/*
 * Ask and Due queue work, and StartWaiting launches it in the background one item at a time,
 * taking the user's queue before the due copies. Each launched work is given a stop token that
 * counts its looks into a shared counter. Free treats a run as alive while that count has moved
 * within kStuckMilliseconds. A finished run removes itself by id and calls StartWaiting again.
 */
#include "app/work_in_turn.h"

#include <algorithm>
#include <utility>

namespace kestrovane {

void WorkInTurn::Ask(Work work, Done done) {
  asked_.push_back({std::move(work), std::move(done)});
  StartWaiting();
}

void WorkInTurn::Due(const void* owner, std::function<Started()> start) {
  due_.push_back({owner, std::move(start)});
  StartWaiting();
}

bool WorkInTurn::Waits(const void* owner) const {
  return std::any_of(due_.begin(), due_.end(),
                     [owner](const Waiting& waiting) { return waiting.owner == owner; });
}

void WorkInTurn::Forget(const void* owner) {
  std::erase_if(due_, [owner](const Waiting& waiting) { return waiting.owner == owner; });
}

void WorkInTurn::StartWaiting() {
  // What the user asked for comes before a copy that fell due meanwhile.
  while (!stopped_ && (!asked_.empty() || !due_.empty()) && Free()) {
    if (!asked_.empty()) {
      Started next = std::move(asked_.front());
      asked_.pop_front();
      Launch(std::move(next.work), std::move(next.done));
    } else {
      // The start function is moved out before pop_front and called only now, so the copy's work
      // is made when its turn comes.
      const std::function<Started()> start = std::move(due_.front().start);
      due_.pop_front();
      Started next = start();
      Launch(std::move(next.work), std::move(next.done));
    }
  }
}

void WorkInTurn::Launch(Work work, Done done) {
  const std::uint64_t id = ++lastId_;
  auto looks = std::make_shared<std::atomic<std::uint64_t>>(0);
  running_.push_back({id, looks, 0, clock_.SteadyMilliseconds()});
  background_.Run(
      [work = std::move(work), looks](const StopToken& stop) { work(stop.Counting(looks)); },
      [this, id, done = std::move(done)] {
        // The entry goes before done and StartWaiting, so the finished work no longer keeps Free
        // false.
        std::erase_if(running_, [id](const Running& run) { return run.id == id; });
        done();
        StartWaiting();
      });
}

bool WorkInTurn::Free() {
  const std::int64_t now = clock_.SteadyMilliseconds();
  bool free = true;
  for (Running& run : running_) {
    // A moved count resets `since`. Example: last moved at 1000 ms, now 16000 gives 15000, which
    // is not below 15000, so this run no longer blocks.
    if (const std::uint64_t looks = run.looks->load(); looks != run.seen) {
      run.seen = looks;
      run.since = now;
    }
    if (now - run.since < kStuckMilliseconds) free = false;
  }
  return free;
}

}  // namespace kestrovane

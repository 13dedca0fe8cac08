#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "app/background.h"
#include "backup/clock.h"
#include "backup/stop_token.h"

namespace kestrovane {

// The work with the files in the background, one at a time: what the user asked for first, then
// the copies in the order they fell due. A work that stops looking at its stop token (it waits on
// a disk that no longer answers) holds the rest up only for a while: then the next starts beside
// it.
class WorkInTurn {
 public:
  using Work = std::function<void(const StopToken&)>;
  using Done = std::function<void()>;
  struct Started {
    Work work;
    Done done;
  };
  // How long a work may go without a look at its stop token before it counts as stuck: the
  // copier looks between chunks, far more often.
  static constexpr std::int64_t kStuckMilliseconds = 15'000;

  WorkInTurn(Background& background, Clock& clock) : background_(background), clock_(clock) {}

  // The user's work, before the copies that wait.
  void Ask(Work work, Done done);
  // A copy of `owner`'s fell due: `start` makes its work when its turn comes.
  void Due(const void* owner, std::function<Started()> start);
  // Whether a copy of `owner`'s waits its turn.
  bool Waits(const void* owner) const;
  // `owner`'s copies that wait go.
  void Forget(const void* owner);
  // Starts what waits while nothing that still shows signs of life runs; asked at every tick, as
  // a work stops showing them without a word.
  void StartWaiting();
  // Nothing more starts: the program ends.
  void Stop() { stopped_ = true; }

 private:
  void Launch(Work work, Done done);
  bool Free();

  struct Waiting {
    const void* owner;
    std::function<Started()> start;
  };
  // A work running, and when its count of looks at its stop token last moved.
  struct Running {
    std::uint64_t id = 0;
    std::shared_ptr<std::atomic<std::uint64_t>> looks;
    std::uint64_t seen = 0;
    std::int64_t since = 0;
  };

  Background& background_;
  Clock& clock_;
  std::deque<Started> asked_;
  std::deque<Waiting> due_;
  std::vector<Running> running_;
  std::uint64_t lastId_ = 0;
  bool stopped_ = false;
};

}  // namespace kestrovane

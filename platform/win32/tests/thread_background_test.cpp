#include "system/thread_background.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "message_pump.h"
#include "system/scoped_handle.h"

namespace kestrovane::win32 {
namespace {

using namespace std::chrono_literals;

// A manual-reset event: set once, it stays set.
class Event {
 public:
  void Set() { SetEvent(event_.Get()); }
  bool WaitFor(DWORD milliseconds) const {
    return WaitForSingleObject(event_.Get(), milliseconds) == WAIT_OBJECT_0;
  }

 private:
  ScopedHandle event_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

void Nothing(const StopToken&) {}

class ThreadBackgroundTest : public testing::Test {
 protected:
  ThreadBackground background{GetModuleHandleW(nullptr)};
};

TEST_F(ThreadBackgroundTest, WorkRunsOnAnotherThreadAndDoneOnThisOneFromItsLoop) {
  const DWORD self = GetCurrentThreadId();
  std::atomic<DWORD> workThread = 0;
  DWORD doneThread = 0;
  Event workEnded;
  background.Run(
      [&](const StopToken&) {
        workThread = GetCurrentThreadId();
        workEnded.Set();
      },
      [&] { doneThread = GetCurrentThreadId(); });
  ASSERT_TRUE(workEnded.WaitFor(3000));
  Sleep(50);
  EXPECT_EQ(doneThread, 0u) << "not before the loop runs";
  ASSERT_TRUE(PumpUntil([&] { return doneThread != 0; }));
  EXPECT_NE(workThread, self);
  EXPECT_EQ(doneThread, self);

  // `done` may start the next work, as the presenter does with a copy that fell due meanwhile.
  int runs = 0;
  std::function<void()> again = [&] {
    if (++runs < 3) background.Run(Nothing, again);
  };
  background.Run(Nothing, again);
  EXPECT_TRUE(PumpUntil([&] { return runs == 3; }));
}

// Stop raises the work's token, waits for the work to end, and drops its `done`; a stopped work's
// word that was already on its way does not finish the next work early.
TEST_F(ThreadBackgroundTest, StopEndsTheWorkWaitsForItAndDropsItsDone) {
  std::atomic<bool> sawTheSignal = false;
  Event started;
  bool firstDone = false;
  background.Run(
      [&](const StopToken& stop) {
        started.Set();
        while (!stop.StopRequested()) Sleep(1);
        Sleep(100);  // Stop still waits
        sawTheSignal = true;
      },
      [&] { firstDone = true; });
  ASSERT_TRUE(started.WaitFor(3000));
  background.Stop();
  EXPECT_TRUE(sawTheSignal);

  Event quickEnded;
  std::atomic<bool> quickStopped = true;
  background.Run(
      [&](const StopToken& stop) {
        quickStopped = stop.StopRequested();
        quickEnded.Set();
      },
      [&] { firstDone = true; });
  ASSERT_TRUE(quickEnded.WaitFor(3000));
  EXPECT_FALSE(quickStopped) << "the last work's stop is not the next one's";
  Sleep(50);  // its word is posted
  background.Stop();

  Event release;
  bool lastDone = false;
  background.Run([&](const StopToken&) { release.WaitFor(INFINITE); }, [&] { lastDone = true; });
  PumpUntil([] { return false; }, 300ms);
  EXPECT_FALSE(firstDone);
  EXPECT_FALSE(lastDone) << "the stopped work's word is not the running one's";
  release.Set();
  EXPECT_TRUE(PumpUntil([&] { return lastDone; }));
  EXPECT_FALSE(firstDone);
}

TEST_F(ThreadBackgroundTest, ALookUpRunsBesideAWorkAndEndsFromTheLoop) {
  std::atomic<bool> workEnded = false;
  background.Run(
      [&](const StopToken& stop) {
        while (!stop.StopRequested()) Sleep(1);
        workEnded = true;
      },
      [] {});
  int lookUpsDone = 0;
  background.LookUp([] {}, [&] { ++lookUpsDone; });
  EXPECT_TRUE(PumpUntil([&] { return lookUpsDone == 1; }));
  EXPECT_FALSE(workEnded);
  background.Stop();
  EXPECT_TRUE(workEnded);
  EXPECT_FALSE(background.Abandoned());
}

// A second file's copy starts beside one that hangs; each `done` is its own work's, and Stop
// stops both.
TEST_F(ThreadBackgroundTest, WorksRunSideBySideEachWithItsOwnStopAndDone) {
  Event firstRelease;
  std::atomic<bool> firstStopped = false;
  std::vector<int> dones;
  background.Run(
      [&](const StopToken& stop) {
        firstRelease.WaitFor(INFINITE);
        firstStopped = stop.StopRequested();
      },
      [&] { dones.push_back(1); });
  Event secondRan;
  background.Run([&](const StopToken&) { secondRan.Set(); }, [&] { dones.push_back(2); });
  EXPECT_TRUE(secondRan.WaitFor(3000)) << "the second waited for the first";
  ASSERT_TRUE(PumpUntil([&] { return dones.size() == 1; }));
  EXPECT_EQ(dones, std::vector<int>{2});
  firstRelease.Set();
  ASSERT_TRUE(PumpUntil([&] { return dones.size() == 2; }));
  EXPECT_EQ(dones, (std::vector<int>{2, 1}));
  EXPECT_FALSE(firstStopped) << "the second's start stopped the first";

  std::atomic<int> stopped = 0;
  Event bothStarted[2];
  for (Event& started : bothStarted) {
    background.Run(
        [&](const StopToken& stop) {
          started.Set();
          while (!stop.StopRequested()) Sleep(1);
          ++stopped;
        },
        [&] { dones.push_back(3); });
  }
  for (Event& started : bothStarted) ASSERT_TRUE(started.WaitFor(3000));
  background.Stop();
  EXPECT_EQ(stopped, 2);
  EXPECT_FALSE(background.Abandoned());
  PumpUntil([] { return false; }, 100ms);
  EXPECT_EQ(dones.size(), 2u) << "a stopped work's done ran";
}

TEST(ThreadBackgroundAbandonTest, StopLeavesWhatIsStuckAfterItsWaitAndNothingOfItComesBack) {
  // Works stuck on a file system that stopped answering: they heed no stop until released.
  const auto release = std::make_shared<Event>();
  const auto ended = std::make_shared<std::atomic<int>>(0);
  const auto stuck = [release, ended] {
    release->WaitFor(INFINITE);
    ++*ended;
  };
  int dones = 0;
  {
    ThreadBackground background(GetModuleHandleW(nullptr), 500);
    background.Run([stuck](const StopToken&) { stuck(); }, [&] { ++dones; });
    background.Run([stuck](const StopToken&) { stuck(); }, [&] { ++dones; });
    background.LookUp(stuck, [&] { ++dones; });
    const auto before = std::chrono::steady_clock::now();
    background.Stop();
    // One wait for them all, not one each (a little beside it for a slow machine).
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1000ms);
    EXPECT_EQ(*ended, 0);  // returned while all still wait
    EXPECT_TRUE(background.Abandoned());
    release->Set();
    EXPECT_TRUE(PumpUntil([&] { return *ended == 3; }));
    PumpUntil([] { return false; }, 100ms);
    EXPECT_EQ(dones, 0);
  }

  // Released only once the background has gone: the thread finds nobody to tell.
  const auto later = std::make_shared<Event>();
  const auto laterEnded = std::make_shared<std::atomic<int>>(0);
  {
    ThreadBackground background(GetModuleHandleW(nullptr), 10);
    background.Run(
        [later, laterEnded](const StopToken&) {
          later->WaitFor(INFINITE);
          ++*laterEnded;
        },
        [&] { ++dones; });
  }
  later->Set();
  EXPECT_TRUE(PumpUntil([&] { return *laterEnded == 1; }));
  PumpUntil([] { return false; }, 100ms);
  EXPECT_EQ(dones, 0);
}

}  // namespace
}  // namespace kestrovane::win32

#include "imaging/MemoryBudget.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
const std::atomic<bool> kNoStop{false};

// Starts a grant request on its own thread; the future holds the grant.
std::future<tMemoryGrantC> Request(tMemoryBudgetC &rBudget, qint64 rBytes,
                                   const std::atomic<bool> &rStop = kNoStop) {
  return std::async(std::launch::async, [&rBudget, rBytes, &rStop] {
    tMemoryGrantC grant;
    grant.Take(rBudget, rBytes, rStop);
    return grant;
  });
}

// A request that does not come back in this time is waiting; one that must
// come back gets far longer.
bool Waiting(const std::future<tMemoryGrantC> &rRequest) {
  return rRequest.wait_for(100ms) == std::future_status::timeout;
}
bool Granted(const std::future<tMemoryGrantC> &rRequest) {
  return rRequest.wait_for(20s) == std::future_status::ready;
}
} // namespace

TEST(MemoryBudget, AcquireWaitsUntilEnoughIsReleased) {
  tMemoryBudgetC budget(100);
  tMemoryGrantC a;
  ASSERT_TRUE(a.Take(budget, 70, kNoStop));
  EXPECT_EQ(budget.Held(), 70);
  auto b = Request(budget, 50);
  EXPECT_TRUE(Waiting(b));
  EXPECT_EQ(budget.Waiting(), 1);
  a.Reset();
  ASSERT_TRUE(Granted(b));
  tMemoryGrantC held = b.get();
  EXPECT_EQ(held.Bytes(), 50);
  EXPECT_EQ(budget.Held(), 50);
  held.Reset();
  EXPECT_EQ(budget.Held(), 0);
  EXPECT_EQ(budget.PeakHeld(), 70);
}

TEST(MemoryBudget, WaitersAreServedInArrivalOrder) {
  tMemoryBudgetC budget(100);
  tMemoryGrantC first;
  ASSERT_TRUE(first.Take(budget, 60, kNoStop));
  auto big = Request(budget, 80);
  ASSERT_TRUE(Waiting(big));
  // Would fit now, but a big photo is not passed over by small ones.
  auto small = Request(budget, 30);
  EXPECT_TRUE(Waiting(small));
  first.Reset();
  ASSERT_TRUE(Granted(big));
  EXPECT_TRUE(Waiting(small)); // 80 + 30 do not fit
  big.get().Reset();
  ASSERT_TRUE(Granted(small));
  EXPECT_EQ(small.get().Bytes(), 30);
}

TEST(MemoryBudget, ARequestLargerThanTheBudgetWaitsToBeAlone) {
  tMemoryBudgetC budget(100);
  tMemoryGrantC small;
  ASSERT_TRUE(small.Take(budget, 10, kNoStop));
  auto huge = Request(budget, 1000);
  EXPECT_TRUE(Waiting(huge));
  small.Reset();
  ASSERT_TRUE(Granted(huge));
  tMemoryGrantC all = huge.get();
  EXPECT_EQ(all.Bytes(), 100); // counted as the whole budget
  EXPECT_EQ(budget.Held(), 100);
  auto next = Request(budget, 1);
  EXPECT_TRUE(Waiting(next));
  all.Reset();
  ASSERT_TRUE(Granted(next));
}

TEST(MemoryBudget, AStopEndsTheWaitWithNothingTaken) {
  tMemoryBudgetC budget(100);
  tMemoryGrantC all;
  ASSERT_TRUE(all.Take(budget, 100, kNoStop));
  std::atomic<bool> stop{false};
  auto waiting = Request(budget, 10, stop);
  auto behind = Request(budget, 10);
  ASSERT_TRUE(Waiting(waiting));
  stop = true;
  budget.WakeAll();
  ASSERT_TRUE(Granted(waiting));
  EXPECT_EQ(waiting.get().Bytes(), 0);
  EXPECT_EQ(budget.Waiting(), 1);
  EXPECT_EQ(budget.Held(), 100);
  // The one that left no longer holds up those behind it.
  all.Reset();
  ASSERT_TRUE(Granted(behind));
  EXPECT_EQ(behind.get().Bytes(), 10);
}

TEST(MemoryBudget, AGrantReleasesOnceWhereverItIsMoved) {
  tMemoryBudgetC budget(100);
  {
    tMemoryGrantC a;
    ASSERT_TRUE(a.Take(budget, 40, kNoStop));
    tMemoryGrantC b(std::move(a));
    EXPECT_EQ(a.Bytes(), 0);
    tMemoryGrantC c;
    ASSERT_TRUE(c.Take(budget, 20, kNoStop));
    c = std::move(b); // c's own 20 go back
    EXPECT_EQ(budget.Held(), 40);
    // Taking again first gives back what the grant held.
    ASSERT_TRUE(c.Take(budget, 90, kNoStop));
    EXPECT_EQ(budget.Held(), 90);
  }
  EXPECT_EQ(budget.Held(), 0);
}

/*
 * Checks the queue's results through its public calls, with one fixture that runs over different
 * streams: plain memory, one with alignment 4, one whose results can be scripted and one whose
 * reads can be held. A test queues reads of a known pattern, collects them with WaitForNext and
 * compares result, sample, context, length and bytes. The flush and destruction tests hold a read
 * in progress so that the state of the queue is known when the flush begins.
 */
#include "AsyncIo.h"
#include "TestStreams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace {

constexpr std::int64_t kSize = 1000;

// The sample pointers are opaque to the queue; any distinct address will do.
int gSampleA, gSampleB, gSampleC;

// The stream type is the parameter. fData, fStream and fIo are declared in order of dependence, so
// the queue goes first on destruction, while the stream and its bytes still exist.
template <class tStream> class QueueFixture : public ::testing::Test {
protected:
  QueueFixture() { fStream.InitStream(fData.data(), kSize); }
  bool Matches(const std::vector<std::uint8_t> &rBuffer, std::int64_t rPosition,
               std::int32_t rLength) const {
    return std::equal(rBuffer.begin(), rBuffer.begin() + rLength, fData.begin() + rPosition);
  }
  std::vector<std::uint8_t> fData = MakePattern(kSize);
  tStream fStream;
  TBCAsyncIo fIo{&fStream};
};

using AsyncIoTest = QueueFixture<TBCMemStream>;

TEST_F(AsyncIoTest, RequestComesBackWithSampleContextAndBytes) {
  std::vector<std::uint8_t> buffer(100);
  ASSERT_EQ(fIo.Request(200, 100, true, buffer.data(), &gSampleA, 77), S_OK);
  void *sample = nullptr;
  std::uintptr_t context = 0;
  std::int32_t actual = 0;
  ASSERT_EQ(fIo.WaitForNext(5000, &sample, &context, &actual), S_OK);
  EXPECT_EQ(sample, &gSampleA);
  EXPECT_EQ(context, 77u);
  EXPECT_EQ(actual, 100);
  EXPECT_TRUE(Matches(buffer, 200, 100));
}

TEST_F(AsyncIoTest, RequestsFinishInOrder) {
  std::vector<std::uint8_t> buffers[3] = {
      std::vector<std::uint8_t>(10), std::vector<std::uint8_t>(10), std::vector<std::uint8_t>(10)};
  void *samples[3] = {&gSampleA, &gSampleB, &gSampleC};
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(fIo.Request(i * 10, 10, false, buffers[i].data(), samples[i], i), S_OK);
  for (int i = 0; i < 3; ++i) {
    void *sample = nullptr;
    // Starts at 99, which no request uses, so a context that was not written would show up.
    std::uintptr_t context = 99;
    ASSERT_EQ(fIo.WaitForNext(5000, &sample, &context, nullptr), S_OK);
    EXPECT_EQ(sample, samples[i]);
    EXPECT_EQ(context, static_cast<std::uintptr_t>(i));
    EXPECT_TRUE(Matches(buffers[i], i * 10, 10));
  }
}

// The first three cases get past SetPosition, which accepts offset 1000 itself; ReadData then
// delivers what is left, down to 0 bytes. For 1001 and -5 SetPosition gives S_FALSE, so Complete
// reads nothing and leaves the length alone. That is why the actual length there is still the 10
// asked for.
TEST_F(AsyncIoTest, ReadsNearTheEnd) {
  // A read cut short by the end of the data is a success; anything that
  // cannot start is a failure.
  struct {
    std::int64_t position;
    std::int32_t length;
    HRESULT expected;
    std::int32_t actual;
  } const cases[] = {
      {900, 100, S_OK, 100},  // ends exactly at the end
      {950, 100, S_OK, 50},   // runs past it: the available bytes
      {1000, 10, S_OK, 0},    // starts at the end
      {1001, 10, E_FAIL, 10}, // starts beyond it
      {-5, 10, E_FAIL, 10},
  };
  for (const auto &c : cases) {
    std::vector<std::uint8_t> buffer(128);
    ASSERT_EQ(fIo.Request(c.position, c.length, false, buffer.data(), &gSampleA, 1), S_OK);
    void *sample = nullptr;
    std::int32_t actual = -1;
    EXPECT_EQ(fIo.WaitForNext(5000, &sample, nullptr, &actual), c.expected) << c.position;
    EXPECT_EQ(sample, &gSampleA);
    EXPECT_EQ(actual, c.actual) << c.position;
    if (c.expected == S_OK) {
      EXPECT_TRUE(Matches(buffer, c.position, c.actual));
    }
  }
}

// The outputs start with non-zero values to prove that a timed-out wait clears them. A timeout of
// 0 covers the plain poll, 30 the real wait.
TEST_F(AsyncIoTest, WaitForNextTimesOutWithNothingQueued) {
  for (std::uint32_t timeout : {0u, 30u}) {
    void *sample = &gSampleA;
    std::uintptr_t context = 5;
    EXPECT_EQ(fIo.WaitForNext(timeout, &sample, &context, nullptr), VFW_E_TIMEOUT);
    EXPECT_EQ(sample, nullptr);
    EXPECT_EQ(context, 0u);
  }
}

TEST_F(AsyncIoTest, SyncReadsAndLength) {
  std::vector<std::uint8_t> buffer(64);
  std::int32_t actual = 0;
  EXPECT_EQ(fIo.SyncReadAligned(100, 64, buffer.data(), &actual, nullptr), S_OK);
  EXPECT_EQ(actual, 64);
  EXPECT_TRUE(Matches(buffer, 100, 64));

  EXPECT_EQ(fIo.SyncRead(7, 33, buffer.data()), S_OK);
  EXPECT_TRUE(Matches(buffer, 7, 33));
  // Synchronous reads report a short read as such.
  EXPECT_EQ(fIo.SyncRead(980, 64, buffer.data()), S_FALSE);
  EXPECT_TRUE(Matches(buffer, 980, 20));
  // Only 1000 - 990 = 10 bytes remain.
  EXPECT_EQ(fIo.SyncReadAligned(990, 64, buffer.data(), &actual, nullptr), S_FALSE);
  EXPECT_EQ(actual, 10);

  std::int64_t total = 0, available = 0;
  EXPECT_EQ(fIo.Length(&total, &available), S_OK);
  EXPECT_EQ(total, kSize);
  EXPECT_EQ(available, kSize);
  EXPECT_EQ(fIo.Alignment(), 1);
}

TEST_F(AsyncIoTest, NegativeLengthsAreRefused) {
  std::uint8_t buffer[8];
  std::int32_t actual = 0;
  EXPECT_EQ(fIo.Request(0, -1, false, buffer, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(fIo.SyncReadAligned(0, -1, buffer, &actual, nullptr), E_INVALIDARG);
  EXPECT_EQ(fIo.SyncRead(0, -1, buffer), E_INVALIDARG);
  // A refused request must leave nothing behind in the queue to collect.
  EXPECT_EQ(fIo.WaitForNext(0, nullptr, nullptr, nullptr), VFW_E_TIMEOUT);
}

// A stream with alignment 4 held by the queue.
class AlignedStream4 : public tAlignedStreamC {
public:
  AlignedStream4() : tAlignedStreamC(4) {}
};
using AsyncIoAlignmentTest = QueueFixture<AlignedStream4>;

TEST_F(AsyncIoAlignmentTest, AlignedRequestsCheckPositionLengthAndBuffer) {
  alignas(16) std::uint8_t storage[80];
  // Queued requests are filled by the worker whenever it gets to them: they
  // get buffers of their own, apart from the ones the synchronous reads check.
  alignas(16) std::uint8_t queued[80];
  struct {
    std::int64_t position;
    std::int32_t length;
    std::uint8_t *buffer;
    HRESULT expected;
  } const cases[] = {
      {8, 16, storage, S_OK},
      {6, 16, storage, VFW_E_BADALIGN},
      {8, 15, storage, VFW_E_BADALIGN},
      {8, 16, storage + 1, VFW_E_BADALIGN},
  };
  for (const auto &c : cases) {
    // Applies the case's buffer offset to the other array: storage + 1 becomes queued + 1. Both
    // arrays are aligned to 16, so only that offset can break the alignment of 4.
    EXPECT_EQ(fIo.Request(c.position, c.length, true, queued + (c.buffer - storage), nullptr, 0),
              c.expected);
    std::int32_t actual = 0;
    EXPECT_EQ(fIo.SyncReadAligned(c.position, c.length, c.buffer, &actual, nullptr), c.expected);
    // The unaligned paths take anything.
    EXPECT_EQ(fIo.SyncRead(c.position, c.length, c.buffer), S_OK);
    EXPECT_TRUE(std::equal(c.buffer, c.buffer + c.length, fData.begin() + c.position));
  }
  EXPECT_EQ(fIo.Request(6, 15, false, queued + 1, nullptr, 0), S_OK);
  EXPECT_EQ(fIo.WaitForNext(5000, nullptr, nullptr, nullptr), S_OK); // the first, aligned case
  EXPECT_EQ(fIo.WaitForNext(5000, nullptr, nullptr, nullptr), S_OK);
  // Only two requests were accepted, so the three misaligned ones must have left no entry.
  EXPECT_EQ(fIo.WaitForNext(0, nullptr, nullptr, nullptr), VFW_E_TIMEOUT);
  EXPECT_EQ(fIo.Alignment(), 4);
}

using AsyncIoScriptedTest = QueueFixture<tScriptedStreamC>;

// The read delivers 50 - 3 = 47 bytes and stops at offset 147, well before the end at 1000. Unlike
// the short read at 950 in ReadsNearTheEnd, this one must be reported as E_FAIL, though the actual
// length is still given.
TEST_F(AsyncIoScriptedTest, ShortReadBeforeTheEndFails) {
  fStream.fHoldBack = 3;
  std::vector<std::uint8_t> buffer(50);
  ASSERT_EQ(fIo.Request(100, 50, false, buffer.data(), nullptr, 0), S_OK);
  std::int32_t actual = 0;
  EXPECT_EQ(fIo.WaitForNext(5000, nullptr, nullptr, &actual), E_FAIL);
  EXPECT_EQ(actual, 47);
}

TEST_F(AsyncIoScriptedTest, FirstSampleResultMarksTheSampleAsDiscontinuity) {
  std::vector<void *> marked;
  // The handler runs on the worker thread for the queued request and on this thread for the
  // synchronous one. Waiting for the first before starting the second keeps the two calls from
  // overlapping on the vector.
  fIo.SetDiscontinuityHandler([&](void *rSample) { marked.push_back(rSample); });
  fStream.fForcedResult = OLE_S_FIRST;
  std::vector<std::uint8_t> buffer(50);
  ASSERT_EQ(fIo.Request(0, 50, false, buffer.data(), &gSampleB, 0), S_OK);
  EXPECT_EQ(fIo.WaitForNext(5000, nullptr, nullptr, nullptr), S_OK);
  std::int32_t actual = 0;
  EXPECT_EQ(fIo.SyncReadAligned(0, 50, buffer.data(), &actual, &gSampleC), S_OK);
  // Without a sample there is nothing to mark.
  EXPECT_EQ(fIo.SyncRead(0, 50, buffer.data()), S_OK);
  EXPECT_EQ(marked, (std::vector<void *>{&gSampleB, &gSampleC}));
}

using AsyncIoFlushTest = QueueFixture<tGatedStreamC>;

TEST_F(AsyncIoFlushTest, FlushReturnsWaitingRequestsAndRefusesNewOnes) {
  std::vector<std::uint8_t> a(10), b(10), c(10);
  ASSERT_EQ(fIo.Request(0, 10, false, a.data(), &gSampleA, 1), S_OK);
  // Without this wait the flush could find A still on the work list and return it unread, and the
  // order expected below would not hold.
  fStream.WaitForReadsEntered(1); // A is being read, B and C wait
  ASSERT_EQ(fIo.Request(10, 10, false, b.data(), &gSampleB, 2), S_OK);
  ASSERT_EQ(fIo.Request(20, 10, false, c.data(), &gSampleC, 3), S_OK);

  // BeginFlush blocks until A is finished, and only this test can let A go on, so it has to run on
  // another thread.
  auto flush = std::async(std::launch::async, [this] { return fIo.BeginFlush(); });
  // The flush waits for A; meanwhile nothing new is taken.
  while (!fIo.IsFlushing())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(fIo.Request(30, 10, false, a.data(), nullptr, 0), VFW_E_WRONG_STATE);
  // Still blocked after 50 ms, because A's read is held until Open.
  EXPECT_EQ(flush.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  fStream.Open();
  EXPECT_EQ(flush.get(), S_OK);

  struct {
    void *sample;
    std::uintptr_t context;
    HRESULT result;
  } const expected[] = {
      {&gSampleB, 2, VFW_E_TIMEOUT}, {&gSampleC, 3, VFW_E_TIMEOUT}, {&gSampleA, 1, S_OK}};
  // B and C come first because the flush moves them to the done list at once, while A joins it
  // only when its read ends. A keeps its real result.
  for (const auto &e : expected) {
    void *sample = nullptr;
    std::uintptr_t context = 0;
    EXPECT_EQ(fIo.WaitForNext(5000, &sample, &context, nullptr), e.result);
    EXPECT_EQ(sample, e.sample);
    EXPECT_EQ(context, e.context);
  }
  EXPECT_TRUE(Matches(a, 0, 10));
  // Flushing with nothing left: waiters are told at once.
  EXPECT_EQ(fIo.WaitForNext(5000, nullptr, nullptr, nullptr), VFW_E_WRONG_STATE);
  EXPECT_EQ(fIo.Request(0, 10, false, a.data(), nullptr, 0), VFW_E_WRONG_STATE);

  EXPECT_EQ(fIo.EndFlush(), S_OK);
  EXPECT_EQ(fIo.WaitForNext(0, nullptr, nullptr, nullptr), VFW_E_TIMEOUT);
  ASSERT_EQ(fIo.Request(40, 10, false, b.data(), &gSampleB, 4), S_OK);
  EXPECT_EQ(fIo.WaitForNext(5000, nullptr, nullptr, nullptr), S_OK);
  EXPECT_TRUE(Matches(b, 40, 10));
}

TEST_F(AsyncIoTest, FlushWakesABlockedWaiter) {
  auto waiter = std::async(std::launch::async, [this] {
    return fIo.WaitForNext(0xFFFFFFFFu, nullptr, nullptr, nullptr);
  });
  // Gives the waiter time to block, and shows that it does not return by itself.
  EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
  EXPECT_EQ(fIo.BeginFlush(), S_OK);
  // Collected before EndFlush, while the flushing state that produces this result still holds.
  EXPECT_EQ(waiter.get(), VFW_E_WRONG_STATE);
  EXPECT_EQ(fIo.EndFlush(), S_OK);
}

TEST_F(AsyncIoTest, EndFlushKeepsUncollectedRequestsAvailable) {
  std::vector<std::uint8_t> buffer(10);
  ASSERT_EQ(fIo.Request(0, 10, false, buffer.data(), &gSampleA, 1), S_OK);
  ASSERT_EQ(fIo.BeginFlush(), S_OK);
  ASSERT_EQ(fIo.EndFlush(), S_OK);
  void *sample = nullptr;
  const HRESULT hr = fIo.WaitForNext(5000, &sample, nullptr, nullptr);
  // Read before the flush or returned unread by it: either way it comes back.
  EXPECT_TRUE(hr == S_OK || hr == VFW_E_TIMEOUT) << hr;
  // The sample shows that a VFW_E_TIMEOUT above belongs to the request and not to an empty wait.
  EXPECT_EQ(sample, &gSampleA);
  EXPECT_EQ(fIo.WaitForNext(0, nullptr, nullptr, nullptr), VFW_E_TIMEOUT);
}

TEST(AsyncIoLifetime, DestroyedWithRequestsPendingAndUncollected) {
  const auto data = MakePattern(kSize);
  tGatedStreamC stream;
  stream.InitStream(data.data(), kSize);
  std::vector<std::uint8_t> buffer(10);
  // Declared outside the inner scope because the destructor of a future from std::async waits for
  // its task. Inside, it would be destroyed before io and wait for the gate to open, so the
  // queue's destructor would no longer meet a held read.
  std::future<void> opener;
  {
    TBCAsyncIo io(&stream);
    // All five share one buffer, since the bytes are not checked here. One is held in its read and
    // the others wait behind it.
    for (int i = 0; i < 5; ++i)
      ASSERT_EQ(io.Request(i, 10, false, buffer.data(), nullptr, 0), S_OK);
    stream.WaitForReadsEntered(1);
    opener = std::async(std::launch::async, [&] {
      // The delay lets the queue's destructor start while the read is still held.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      stream.Open();
    });
  } // the destructor flushes, waits for the read in progress and stops the worker
  opener.get();
}

} // namespace

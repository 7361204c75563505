// Many threads on one queue: producers queue requests, collectors take them
// back, synchronous readers and a flusher run alongside. Every accepted
// request must come back exactly once, with the right bytes when it was read.
#include "AsyncIo.h"
#include "TestStreams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace {

constexpr std::int64_t kSize = 64 * 1024;
constexpr int kProducers = 3;
constexpr int kPerProducer = 400;
constexpr int kMaxLength = 300;

// One request and what became of it. The counter is atomic because either collector may receive
// the request. That also makes the type impossible to copy or move, so the vector of slots gets
// its final size at construction.
struct tSlotR {
  std::int64_t fPosition = 0;
  std::int32_t fLength = 0;
  std::vector<std::uint8_t> fBuffer = std::vector<std::uint8_t>(kMaxLength);
  std::atomic<int> fReturned{0};
};

class AsyncIoConcurrencyTest : public ::testing::Test {
protected:
  AsyncIoConcurrencyTest() : fSlots(kProducers * kPerProducer) {
    fStream.InitStream(fData.data(), kSize);
  }

  void Produce(int rProducer) {
    std::mt19937 random(rProducer + 1);
    for (int i = 0; i < kPerProducer; ++i) {
      // Each producer owns its own block of slots: producer 2 at i = 5 uses slot 805. The index
      // travels as the context and leads the collector back to the slot.
      const int index = rProducer * kPerProducer + i;
      tSlotR &slot = fSlots[index];
      // Some requests run past the end of the data.
      slot.fPosition = std::uniform_int_distribution<std::int64_t>(0, kSize - 1)(random);
      slot.fLength = std::uniform_int_distribution<std::int32_t>(1, kMaxLength)(random);
      // Refused while a flush runs: try again once it is over.
      HRESULT hr;
      while ((hr = fIo.Request(slot.fPosition, slot.fLength, true, slot.fBuffer.data(), &slot,
                               static_cast<std::uintptr_t>(index))) == VFW_E_WRONG_STATE)
        std::this_thread::yield();
      EXPECT_EQ(hr, S_OK);
      // Counted after Request returns, so a collector may already have counted the same request.
      // The two totals are comparable only once the producers have finished.
      ++fAccepted;
    }
  }

  void Collect() {
    for (;;) {
      void *sample = nullptr;
      std::uintptr_t context = 0;
      std::int32_t actual = 0;
      // The short timeout brings an idle collector back to the exit test below.
      const HRESULT hr = fIo.WaitForNext(20, &sample, &context, &actual);
      // The sample, not the result, tells whether a request came back: VFW_E_TIMEOUT stands both
      // for an empty wait and for a request flushed unread.
      if (sample) {
        tSlotR &slot = fSlots[context];
        EXPECT_EQ(sample, &slot);
        EXPECT_EQ(slot.fReturned.fetch_add(1), 0) << "request " << context << " came back twice";
        if (hr == S_OK) {
          // A request for 300 bytes at 65500 can get only 65536 - 65500 = 36.
          const std::int32_t expected = static_cast<std::int32_t>(
              std::min<std::int64_t>(slot.fLength, kSize - slot.fPosition));
          EXPECT_EQ(actual, expected);
          EXPECT_TRUE(std::equal(slot.fBuffer.begin(), slot.fBuffer.begin() + actual,
                                 fData.begin() + slot.fPosition));
        } else {
          EXPECT_EQ(hr, VFW_E_TIMEOUT) << "request " << context;
        }
        ++fCollected;
      } else if (fProducersDone && fCollected == fAccepted) {
        return;
      }
    }
  }

  void SyncReader(int rSeed) {
    std::mt19937 random(rSeed);
    std::vector<std::uint8_t> buffer(kMaxLength);
    while (!fProducersDone) {
      // Positions stop a full buffer before the end, so each read must be complete and S_OK, even
      // during a flush.
      const auto position =
          std::uniform_int_distribution<std::int64_t>(0, kSize - kMaxLength)(random);
      ASSERT_EQ(fIo.SyncRead(position, kMaxLength, buffer.data()), S_OK);
      ASSERT_TRUE(std::equal(buffer.begin(), buffer.end(), fData.begin() + position));
      std::int64_t total = 0, available = 0;
      fIo.Length(&total, &available);
      ASSERT_EQ(total, kSize);
    }
  }

  void Run(bool rWithFlushes) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
      threads.emplace_back([this] { Collect(); });
    for (int i = 0; i < 2; ++i)
      threads.emplace_back([this, i] { SyncReader(100 + i); });
    std::thread flusher;
    std::atomic<bool> stopFlushing{false};
    if (rWithFlushes)
      flusher = std::thread([&] {
        while (!stopFlushing) {
          EXPECT_EQ(fIo.BeginFlush(), S_OK);
          std::this_thread::yield();
          EXPECT_EQ(fIo.EndFlush(), S_OK);
          std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
      });
    std::vector<std::thread> producers;
    for (int i = 0; i < kProducers; ++i)
      producers.emplace_back([this, i] { Produce(i); });
    for (auto &t : producers)
      t.join();
    // The flusher finishes its round with EndFlush before it is joined, so the queue is not left
    // refusing requests.
    stopFlushing = true;
    if (flusher.joinable())
      flusher.join();
    // Set only after the producers are joined, when fAccepted is final; set earlier, a collector
    // could leave while requests were still to come.
    fProducersDone = true;
    for (auto &t : threads)
      t.join();
    EXPECT_EQ(fCollected.load(), fAccepted.load());
    for (std::size_t i = 0; i < fSlots.size(); ++i)
      EXPECT_LE(fSlots[i].fReturned.load(), 1) << i;
  }

  std::vector<std::uint8_t> fData = MakePattern(kSize);
  // Declared before fIo, which keeps a pointer to it, so the stream is destroyed after the queue.
  TBCMemStream fStream;
  TBCAsyncIo fIo{&fStream};
  std::vector<tSlotR> fSlots;
  std::atomic<int> fAccepted{0};
  std::atomic<int> fCollected{0};
  std::atomic<bool> fProducersDone{false};
};

TEST_F(AsyncIoConcurrencyTest, ManyThreadsQueueAndCollect) {
  Run(false);
  EXPECT_EQ(fAccepted.load(), kProducers * kPerProducer);
}

// The accepted total is the same as without flushes, because producers repeat a refused request
// until it is taken.
TEST_F(AsyncIoConcurrencyTest, FlushesWhileThreadsQueueAndCollect) {
  Run(true);
  EXPECT_EQ(fAccepted.load(), kProducers * kPerProducer);
}

} // namespace

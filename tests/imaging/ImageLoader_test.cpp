#include "TestPhotos.h"
#include "imaging/ImageLoader.h"
#include "support/TestApp.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace testphotos;
using namespace std::chrono_literals;

namespace {
// Collects the callbacks of one loader; can hold the workers inside the
// loaded callback.
struct tRecorderC {
  std::mutex fMutex;
  std::condition_variable fChanged;
  QStringList fLoaded, fFailed;
  std::set<Qt::HANDLE> fThreads;
  bool fHold = false;
  int fInside = 0;

  tPhotoLoadedF Loaded() {
    return [this](tImageLoaderC *, const QString &rPath, const QImage &rBitmap) {
      std::unique_lock lock(fMutex);
      ++fInside;
      fChanged.notify_all();
      fChanged.wait(lock, [this] { return !fHold; });
      --fInside;
      fLoaded << QString("%1 %2x%3")
                     .arg(QFileInfo(rPath).fileName())
                     .arg(rBitmap.width())
                     .arg(rBitmap.height());
      fThreads.insert(QThread::currentThreadId());
      fChanged.notify_all();
    };
  }
  tPhotoFailedF Failed() {
    return [this](tImageLoaderC *, const QString &rPath, const QString &) {
      std::lock_guard lock(fMutex);
      fFailed << QFileInfo(rPath).fileName();
      fThreads.insert(QThread::currentThreadId());
      fChanged.notify_all();
    };
  }
  template <class P> bool WaitFor(P rPredicate, std::chrono::seconds rLimit = 20s) {
    std::unique_lock lock(fMutex);
    return fChanged.wait_for(lock, rLimit, rPredicate);
  }
  void Release() {
    std::lock_guard lock(fMutex);
    fHold = false;
    fChanged.notify_all();
  }
};
} // namespace

TEST(ImageLoader, LoadsAndFailsOnWorkerThreads) {
  QTemporaryDir dir;
  ASSERT_TRUE(WriteJpeg(dir.filePath("a.jpg"), 64, 48));
  ASSERT_TRUE(MakePicture(30, 20).save(dir.filePath("b.png")));
  tRecorderC rec;
  {
    tImageLoaderC loader(10);
    EXPECT_EQ(loader.ThreadCount(), 10);
    loader.Request(dir.filePath("a.jpg"), rec.Loaded(), rec.Failed());
    loader.Request(dir.filePath("b.png"), rec.Loaded(), rec.Failed());
    loader.Request(dir.filePath("missing.jpg"), rec.Loaded(), rec.Failed());
    ASSERT_TRUE(rec.WaitFor([&] { return rec.fLoaded.size() + rec.fFailed.size() == 3; }));
  }
  rec.fLoaded.sort();
  EXPECT_EQ(rec.fLoaded, QStringList({"a.jpg 64x48", "b.png 30x20"}));
  EXPECT_EQ(rec.fFailed, QStringList({"missing.jpg"}));
  EXPECT_EQ(rec.fThreads.count(QThread::currentThreadId()), 0u);
}

TEST(ImageLoader, CancelAllDropsQueuedPhotosButFinishesTakenOnes) {
  QTemporaryDir dir;
  ASSERT_TRUE(WriteJpeg(dir.filePath("p.jpg"), 32, 24));
  tRecorderC rec;
  rec.fHold = true;
  tImageLoaderC loader(2);
  for (int i = 0; i < 12; ++i)
    loader.Request(dir.filePath("p.jpg"), rec.Loaded(), rec.Failed());
  // Both workers are inside the callback with one photo each.
  ASSERT_TRUE(rec.WaitFor([&] { return rec.fInside == 2; }));
  EXPECT_EQ(loader.QueuedCount(), 10);
  loader.CancelAll();
  EXPECT_EQ(loader.QueuedCount(), 0);
  rec.Release();
  ASSERT_TRUE(rec.WaitFor([&] { return rec.fLoaded.size() == 2; }));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(rec.fLoaded.size(), 2);
  EXPECT_TRUE(rec.fFailed.isEmpty());
  // The loader goes on serving after a cancel.
  loader.Request(dir.filePath("p.jpg"), rec.Loaded(), rec.Failed());
  ASSERT_TRUE(rec.WaitFor([&] { return rec.fLoaded.size() == 3; }));
}

TEST(ImageLoader, StartsItemsInRequestOrder) {
  QTemporaryDir dir;
  tRecorderC rec;
  tImageLoaderC loader(1);
  for (int i = 0; i < 20; ++i)
    loader.Request(dir.filePath(QString("m%1.jpg").arg(i, 2, 10, QChar('0'))), rec.Loaded(),
                   rec.Failed());
  ASSERT_TRUE(rec.WaitFor([&] { return rec.fFailed.size() == 20; }));
  QStringList sorted = rec.fFailed;
  sorted.sort();
  EXPECT_EQ(rec.fFailed, sorted);
}

TEST(ImageLoader, DestroyingWithAFullQueueEndsPromptly) {
  QTemporaryDir dir;
  ASSERT_TRUE(WriteJpeg(dir.filePath("p.jpg"), 32, 24));
  tRecorderC rec;
  rec.fHold = true;
  std::atomic<bool> destroyed{false};
  std::atomic<int> late{0};
  auto loaded = rec.Loaded();
  auto *loader = new tImageLoaderC(2);
  for (int i = 0; i < 500; ++i)
    loader->Request(
        dir.filePath("p.jpg"),
        [&](tImageLoaderC *rSender, const QString &rPath, const QImage &rBitmap) {
          loaded(rSender, rPath, rBitmap);
          late += destroyed ? 1 : 0;
          // Slow enough that draining the queue would take seconds.
          std::this_thread::sleep_for(20ms);
        },
        rec.Failed());
  ASSERT_TRUE(rec.WaitFor([&] { return rec.fInside == 2; }));
  auto destroying = std::async(std::launch::async, [&] {
    delete loader;
    destroyed = true;
  });
  // The two photos being handed over finish; the 498 queued are dropped.
  std::this_thread::sleep_for(50ms);
  rec.Release();
  ASSERT_EQ(destroying.wait_for(20s), std::future_status::ready);
  std::this_thread::sleep_for(100ms);
  std::lock_guard lock(rec.fMutex);
  EXPECT_LT(rec.fLoaded.size(), 250);
  EXPECT_GE(rec.fLoaded.size(), 2);
  EXPECT_EQ(late, 0);
}

TEST(ImageLoader, APipeNamedAsAPhotoFailsAndLetsTheLoaderEnd) {
  QTemporaryDir dir;
  const QByteArray pipe = QFile::encodeName(dir.filePath("pipe.jpg"));
  ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);
  tRecorderC rec;
  auto destroying = std::async(std::launch::async, [&] {
    tImageLoaderC loader(1);
    loader.Request(dir.filePath("pipe.jpg"), rec.Loaded(), rec.Failed());
    return rec.WaitFor([&] { return rec.fFailed.size() == 1; });
  });
  if (destroying.wait_for(30s) != std::future_status::ready) {
    // Lets the worker blocked on the pipe go, so that the test can end.
    const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
      ::close(fd);
    FAIL() << "the loader did not end";
  }
  EXPECT_TRUE(destroying.get());
  EXPECT_EQ(rec.fFailed, QStringList({"pipe.jpg"}));
}

TEST(ImageLoader, PhotosWaitingForMemoryEndWithTheLoaderWithoutACallback) {
  QTemporaryDir dir;
  ASSERT_TRUE(WriteJpeg(dir.filePath("p.jpg"), 320, 240));
  tRecorderC rec;
  rec.fHold = true;
  // Every photo needs the whole budget: one at a time.
  auto *loader = new tImageLoaderC(2, {}, 1024);
  for (int i = 0; i < 4; ++i)
    loader->Request(dir.filePath("p.jpg"), rec.Loaded(), rec.Failed());
  ASSERT_TRUE(rec.WaitFor([&] { return rec.fInside == 1; }));
  EXPECT_TRUE(testapp::WaitUntil([&] { return loader->QueuedCount() == 2; }));
  tMemoryBudgetC &budget = loader->MemoryBudget();
  EXPECT_EQ(budget.Held(), 1024);
  EXPECT_TRUE(testapp::WaitUntil([&] { return budget.Waiting() == 1; }));
  // Nothing else to start once the held worker is let go, whenever its own
  // stop request comes.
  loader->CancelAll();
  // The budget outlives the workers, which are held until released.
  auto destroying = std::async(std::launch::async, [&] { delete loader; });
  EXPECT_TRUE(testapp::WaitUntil([&] { return budget.Waiting() == 0; }));
  rec.Release();
  ASSERT_EQ(destroying.wait_for(20s), std::future_status::ready);
  std::lock_guard lock(rec.fMutex);
  EXPECT_EQ(rec.fLoaded.size(), 1);
  EXPECT_TRUE(rec.fFailed.isEmpty());
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VANTOREL_CLANG_SANITIZED
#endif
#endif

namespace {
// The process's peak resident memory since the last ResetPeakMemory, in
// bytes; -1 where the system cannot tell.
bool ResetPeakMemory() {
  QFile clear("/proc/self/clear_refs");
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}
qint64 MemoryField(const char *rName) {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(rName))
      return line.mid(qstrlen(rName)).trimmed().split(' ').first().toLongLong() * 1024;
  return -1;
}
} // namespace

TEST(ImageLoader, ManyBigPhotosWaitForTheMemoryBudget) {
  // Pictures that are small files but large bitmaps (1500x1500: 9 MB).
  QTemporaryDir dir;
  ASSERT_TRUE(MakePicture(1500, 1500).save(dir.filePath("big0.png"), "png", 90));
  constexpr int kPhotos = 10;
  for (int i = 1; i < kPhotos; ++i)
    ASSERT_TRUE(QFile::copy(dir.filePath("big0.png"), dir.filePath(QString("big%1.png").arg(i))));
  constexpr qint64 kBudget = 12 << 20;
#ifdef __GLIBC__
  // Large blocks straight from the system and back on free: otherwise each
  // worker's arena keeps the last picture it freed, and resident memory
  // would count the allocator's cache instead of the pictures alive.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  const bool measured = ResetPeakMemory();
  const qint64 before = MemoryField("VmRSS:");
  tRecorderC rec;
  qint64 peakHeld = 0;
  {
    tImageLoaderC loader(10, {}, kBudget);
    for (int i = 0; i < kPhotos; ++i)
      loader.Request(dir.filePath(QString("big%1.png").arg(i)), rec.Loaded(), rec.Failed());
    // One at a time on a busy machine, maybe under a sanitizer.
    ASSERT_TRUE(
        rec.WaitFor([&] { return rec.fLoaded.size() + rec.fFailed.size() == kPhotos; }, 300s));
    peakHeld = loader.MemoryBudget().PeakHeld();
  }
  EXPECT_EQ(rec.fLoaded.size(), kPhotos);
  EXPECT_GE(peakHeld, 1500 * 1500 * 4);
  EXPECT_LE(peakHeld, kBudget);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) ||                               \
    defined(VANTOREL_CLANG_SANITIZED)
  // The sanitizers keep freed blocks for a while: resident memory says
  // nothing about the loader here.
  (void)measured;
#else
  if (!measured || before < 0)
    GTEST_SKIP() << "no peak resident memory on this system";
  // All ten at once would be 90 MB.
  EXPECT_LT(MemoryField("VmHWM:") - before, 3 * kBudget);
#endif
}

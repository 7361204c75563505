#include "QtTestApp.h"
#include "TestPhotos.h"
#include "imaging/ImageLoader.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>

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
  template <class P> bool WaitFor(P rPredicate) {
    std::unique_lock lock(fMutex);
    return fChanged.wait_for(lock, 20s, rPredicate);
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
  {
    tImageLoaderC loader(10);
    for (int i = 0; i < 500; ++i)
      loader.Request(dir.filePath("p.jpg"), rec.Loaded(), rec.Failed());
  }
  // Everything the workers report has happened before the loader is gone.
  std::lock_guard lock(rec.fMutex);
  EXPECT_LE(rec.fLoaded.size(), 500);
}

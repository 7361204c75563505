// Many photos over the ten workers while the window thread clears and
// cancels: run under ThreadSanitizer too.

#include "TestPhotos.h"
#include "imaging/ImageCache.h"
#include "imaging/ImageLoader.h"
#include "imaging/PhotoBox.h"
#include "project/Event.h"
#include "project/Project.h"
#include "support/TestApp.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace testphotos;

namespace {
// Twelve good photos and four bad ones, each used by several events.
struct tFixtureFilesR {
  QTemporaryDir dir;
  QStringList good, bad;
  tFixtureFilesR() {
    for (int i = 0; i < 12; ++i) {
      good << dir.filePath(QString("good%1.jpg").arg(i));
      WriteJpeg(good.last(), 160 + 8 * i, 120, i);
    }
    bad << dir.filePath("missing.jpg") << dir.filePath("empty.jpg") << dir.filePath("text.png")
        << dir.filePath("cut.jpg");
    WriteFile(bad[1], QByteArray(""));
    WriteFile(bad[2], QByteArray("no picture here"));
    const QByteArray jpeg = EncodeJpeg(MakePicture(200, 150));
    WriteFile(bad[3], jpeg.left(jpeg.size() / 2));
  }
  QString PathFor(int i) const {
    return i % 5 == 4 ? bad[(i / 5) % bad.size()] : good[i % good.size()];
  }
};

} // namespace

TEST(ImageLoaderStress, ProjectEndsWithTheRightEventsAfterClearsAndCancels) {
  tFixtureFilesR files;
  tProjectC project;
  project.Clear();
  // Rounds of 150 events; all but the last are cleared while the workers
  // are busy with them.
  constexpr int kRounds = 4, kEvents = 150;
  for (int round = 0; round < kRounds; ++round) {
    if (round > 0) {
      testapp::ProcessFor(round * 15);
      project.Clear();
    }
    for (int i = 0; i < kEvents; ++i) {
      auto *event = new tEventC;
      event->fFileName = files.PathFor(i);
      project.AddEvent(round * 100000 + i * 10, event);
    }
  }
  int empty = 0;
  QObject::connect(&project, &tProjectC::OnEmptyQueue, [&] { ++empty; });
  ASSERT_TRUE(testapp::WaitUntil(
      [&] { return project.AllLoaded() && project.Count() == kEvents - kEvents / 5; }));
  // Only the last round's events remain: every good one loaded with its
  // photo, every bad one removed.
  const int base = (kRounds - 1) * 100000;
  for (int i = 0; i < kEvents; ++i) {
    tEventC *event = project.EventAtTime(base + i * 10);
    if (i % 5 == 4) {
      EXPECT_EQ(event, nullptr) << i;
      continue;
    }
    ASSERT_NE(event, nullptr) << i;
    EXPECT_TRUE(event->fLoaded);
    const int index = i % files.good.size();
    EXPECT_EQ(event->PhotoWidth(), FitPhotoBox({160 + 8 * index, 120}).width()) << i;
  }
  EXPECT_TRUE(project.AllLoaded());
  // The last photo in brings the notification.
  EXPECT_TRUE(testapp::WaitUntil([&] { return empty > 0; }, 5000));
}

TEST(ImageLoaderStress, RequestsCancelsAndCacheUseFromManyThreads) {
  tFixtureFilesR files;
  tImageCacheC cache;
  std::atomic<int> loaded{0}, failed{0};
  std::atomic<bool> stop{false};
  {
    tImageLoaderC loader(10);
    auto onLoaded = [&](tImageLoaderC *, const QString &rPath, const QImage &rBitmap) {
      cache.Put(rPath, rBitmap);
      ++loaded;
    };
    auto onFailed = [&](tImageLoaderC *, const QString &, const QString &) { ++failed; };
    // Readers of the cache, as the timeline and the renderer would be.
    std::thread reader([&] {
      while (!stop) {
        for (const QString &path : files.good) {
          const QImage image = cache.Get(path);
          if (!image.isNull() && image.width() <= 0)
            ADD_FAILURE();
        }
      }
    });
    std::thread canceller([&] {
      for (int i = 0; i < 20 && !stop; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        loader.CancelAll();
        if (i % 5 == 0)
          cache.Clear();
      }
    });
    for (int i = 0; i < 400; ++i)
      loader.Request(files.PathFor(i), onLoaded, onFailed);
    canceller.join();
    // A final batch that nobody cancels comes back whole.
    const int before = loaded + failed;
    (void)before;
    loaded = 0;
    failed = 0;
    for (int i = 0; i < 100; ++i)
      loader.Request(files.PathFor(i), onLoaded, onFailed);
    // Late reports of the first batch may still arrive, so wait for at least
    // the final hundred.
    ASSERT_TRUE(
        testapp::WaitUntil([&] { return loaded + failed >= 100 && loader.QueuedCount() == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
    reader.join();
  }
  EXPECT_GE(loaded.load(), 80);
  EXPECT_GE(failed.load(), 20);
  for (const QString &path : files.good)
    EXPECT_TRUE(cache.Contains(path)) << path.toStdString();
}

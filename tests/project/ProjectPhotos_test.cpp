// Photos arriving from the loader: sizes, the loaded state, the timer, the
// loading picture, rotation and photos that fail.

#include "imaging/ImageCache.h"
#include "imaging/TestPhotos.h"
#include "project/Event.h"
#include "project/Project.h"
#include "support/TestApp.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace testphotos;

namespace {
// Gives each test an empty project and a temporary folder for its pictures. fProject is declared
// after fDir and so is destroyed first, while the folder still exists.
class ProjectPhotosTest : public ::testing::Test {
protected:
  void SetUp() override { fProject.Clear(); }
  QString Photo(const QString &rName, int rWidth, int rHeight) {
    const QString path = fDir.filePath(rName);
    // A name is written once per test: asking for it again with another size returns the existing
    // file in its first size.
    if (!QFile::exists(path))
      EXPECT_TRUE(WriteJpeg(path, rWidth, rHeight));
    return path;
  }
  // The file name has to be set before AddEvent, because adding is what requests the photo. The
  // returned pointer is good only while the event stays in the project; a failing photo removes
  // it.
  tEventC *Add(int rTime, const QString &rPath) {
    auto *event = new tEventC;
    event->fFileName = rPath;
    fProject.AddEvent(rTime, event);
    return event;
  }
  // Runs the event loop until the queue is reported empty or everything is loaded. The second
  // condition covers a queue that emptied before the connection was made, whose signal would never
  // be seen. The signal alone is not enough for success: AllLoaded must also hold at the end, and
  // a timeout gives false.
  bool WaitForEmptyQueue() {
    int fired = 0;
    auto connection = QObject::connect(&fProject, &tProjectC::OnEmptyQueue, [&fired] { ++fired; });
    const bool ok = testapp::WaitUntil([&] { return fired > 0 || fProject.AllLoaded(); });
    // Let a tick or a failure already under way finish.
    testapp::ProcessFor(50);
    // The lambda refers to the local counter, and fProject outlives this call, so the connection
    // must go before returning.
    QObject::disconnect(connection);
    return ok && fProject.AllLoaded();
  }
  QTemporaryDir fDir;
  tProjectC fProject;
};
} // namespace

TEST_F(ProjectPhotosTest, PhotosAreHeldFittedToTheBox) {
  // Photos are scaled to fit 1024x768 with their proportions kept, small ones enlarged. 3000x1000
  // is bound by its width: 1000 * 1024 / 3000 gives 341. 1000x3000 is bound by its height: 1000 *
  // 768 / 3000 gives 256.
  const struct {
    int w, h, heldW, heldH;
  } cases[] = {{400, 300, 1024, 768}, {3000, 1000, 1024, 341}, {1000, 3000, 256, 768}};
  for (int i = 0; i < 3; ++i)
    Add(i * 1000, Photo(QString("p%1.jpg").arg(i), cases[i].w, cases[i].h));
  ASSERT_TRUE(WaitForEmptyQueue());
  for (int i = 0; i < 3; ++i) {
    tEventC *event = fProject.EventAtTime(i * 1000);
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(event->fLoaded);
    EXPECT_EQ(event->PhotoWidth(), cases[i].heldW) << i;
    EXPECT_EQ(event->PhotoHeight(), cases[i].heldH) << i;
    EXPECT_EQ(fProject.PhotoAt(i).format(), QImage::Format_RGB32);
  }
}

TEST_F(ProjectPhotosTest, LoadedStateWaitsForTheTimer) {
  int repaint = 0, empty = 0;
  QObject::connect(&fProject, &tProjectC::OnRepaint, [&] { ++repaint; });
  QObject::connect(&fProject, &tProjectC::OnEmptyQueue, [&] { ++empty; });
  tEventC *event = Add(0, Photo("a.jpg", 400, 300));
  QElapsedTimer clock;
  clock.start();
  // The photo reaches the cache quickly, the event hears of it on the tick.
  while (!fProject.ImageCache().Contains(event->fFileName) && clock.elapsed() < 10000)
    QThread::msleep(5);
  ASSERT_TRUE(fProject.ImageCache().Contains(event->fFileName));
  // The loop above sleeps without running the event loop, so no tick can reach this thread yet and
  // the event stays unloaded although its photo is cached.
  EXPECT_FALSE(event->fLoaded);
  ASSERT_TRUE(testapp::WaitUntil([&] { return empty > 0; }, 5000));
  EXPECT_GE(clock.elapsed(), 400);
  EXPECT_TRUE(event->fLoaded);
  EXPECT_GE(repaint, 1);
  EXPECT_EQ(fProject.PhotoAtTime(0).size(), QSize(1024, 768));

  // A photo the cache already holds is loaded at once.
  empty = 0;
  tEventC *again = Add(5000, event->fFileName);
  EXPECT_TRUE(again->fLoaded);
  // No event loop ran since the counter was reset, so the signal came from within Add itself.
  EXPECT_EQ(empty, 1);
}

TEST_F(ProjectPhotosTest, LoadingPictureForMissingEventsAndPendingPhotos) {
  const QImage none = fProject.PhotoAtTime(12345);
  EXPECT_EQ(none.size(), QSize(160, 120));
  EXPECT_EQ(none, fProject.LoadingImage());
  Add(0, Photo("slow.jpg", 64, 48));
  // The event loop has not run since Add, so the photo is still pending here however quickly it
  // was decoded.
  EXPECT_EQ(fProject.PhotoAtTime(0).size(), QSize(160, 120));
  // The project has a single event; an index past the end gives the loading picture too.
  EXPECT_EQ(fProject.PhotoAt(7).size(), QSize(160, 120));
}

TEST_F(ProjectPhotosTest, QuarterTurnsAndExifOrientation) {
  const QString upright = Photo("upright.jpg", 800, 600);
  // A phone photo stored on its side, upright through its EXIF orientation.
  const QString phone = fDir.filePath("phone.jpg");
  // Stored as 800x600, but orientation 6 asks for a quarter turn, so the upright picture is
  // 600x800.
  ASSERT_TRUE(WriteFile(phone, WithExifOrientation(EncodeJpeg(MakePicture(800, 600)), 6)));
  tEventC *a = Add(0, upright);
  tEventC *b = Add(1000, phone);
  ASSERT_TRUE(WaitForEmptyQueue());
  EXPECT_EQ(QSize(a->PhotoWidth(), a->PhotoHeight()), QSize(1024, 768));
  // 600x800 is bound by its height: 600 * 768 / 800 gives 576.
  EXPECT_EQ(QSize(b->PhotoWidth(), b->PhotoHeight()), QSize(576, 768));
  // Top-left of the upright photo is red; one clockwise turn brings the
  // bottom-left (blue) there.
  const QImage unturned = fProject.PhotoAtTime(0);
  // JPEG is lossy, so the colour is tested against a threshold, at a point a little inside the
  // corner.
  EXPECT_GT(qRed(unturned.pixel(20, 20)), 150);
  a->Rotate();
  // A turn swaps the held sides without fitting again, so the height may exceed the 768 of the
  // box.
  EXPECT_EQ(QSize(a->PhotoWidth(), a->PhotoHeight()), QSize(768, 1024));
  const QImage turned = fProject.PhotoAtTime(0);
  EXPECT_GT(qBlue(turned.pixel(20, 20)), 150);
  a->Rotate();
  EXPECT_EQ(QSize(a->PhotoWidth(), a->PhotoHeight()), QSize(1024, 768));
  // The turn comes on top of the EXIF orientation already applied: 576x768 becomes 768x576.
  b->Rotate();
  EXPECT_EQ(QSize(b->PhotoWidth(), b->PhotoHeight()), QSize(768, 576));
}

TEST_F(ProjectPhotosTest, AFailingPhotoRemovesEveryEventUsingIt) {
  const QString good = Photo("good.jpg", 100, 80);
  const QString missing = fDir.filePath("missing.jpg");
  // Ids are kept instead of pointers, because two of these events will be gone once their photo
  // fails.
  const int firstId = Add(0, missing)->Id();
  const int goodId = Add(1000, good)->Id();
  const int secondId = Add(2000, missing)->Id();
  int repaint = 0;
  QStringList failed;
  // Stays null if no failure is ever delivered, so the thread comparison at the end fails in that
  // case as well.
  Qt::HANDLE deliveredOn = nullptr;
  QObject::connect(&fProject, &tProjectC::OnRepaint, [&] { ++repaint; });
  QObject::connect(&fProject, &tProjectC::OnPhotoFailed,
                   [&](tProjectC *, const QString &rPath, const QString &rError) {
                     deliveredOn = QThread::currentThreadId();
                     EXPECT_FALSE(rError.isEmpty());
                     failed << rPath;
                   });
  // The project can count as fully loaded despite the failures, since the events that could not
  // load are no longer in it.
  ASSERT_TRUE(WaitForEmptyQueue());
  EXPECT_EQ(fProject.Count(), 1);
  EXPECT_EQ(fProject.TimeAt(0), 1000);
  // Handles on the dropped events find nothing.
  EXPECT_EQ(fProject.FindEvent(firstId), nullptr);
  EXPECT_EQ(fProject.FindEvent(secondId), nullptr);
  EXPECT_EQ(fProject.FindEvent(goodId), fProject.EventAtTime(1000));
  // Each event queued the photo, and each request reports.
  EXPECT_EQ(failed, QStringList({missing, missing}));
  EXPECT_GE(repaint, 2);
  EXPECT_EQ(deliveredOn, QThread::currentThreadId()); // the window thread
}

TEST_F(ProjectPhotosTest, ClearDropsPhotosAndLaterLoadsStillWork) {
  const QString a = Photo("a.jpg", 200, 150);
  Add(0, a);
  ASSERT_TRUE(WaitForEmptyQueue());
  EXPECT_TRUE(fProject.ImageCache().Contains(a));
  fProject.Clear();
  // Clear empties the cache as well. That is why the same photo added below starts out unloaded,
  // where a cached one would be loaded at once.
  EXPECT_FALSE(fProject.ImageCache().Contains(a));
  EXPECT_EQ(fProject.Count(), 0);
  // A project without events counts as loaded.
  EXPECT_TRUE(fProject.AllLoaded());
  tEventC *event = Add(500, a);
  EXPECT_FALSE(event->fLoaded);
  ASSERT_TRUE(WaitForEmptyQueue());
  EXPECT_TRUE(event->fLoaded);
}

// Every failure is reported once per request and takes every event of its
// photo, however many fail together; the good photos stay.
TEST_F(ProjectPhotosTest, ManyMissingPhotosAreAllReportedAndRemoved) {
  constexpr int cMissing = 50000;
  const QString good = Photo("good.jpg", 64, 48);
  const QString shared = fDir.filePath("shared-missing.jpg");
  QStringList reported;
  QObject::connect(&fProject, &tProjectC::OnPhotoFailed,
                   [&](tProjectC *, const QString &rPath, const QString &) { reported << rPath; });
  // The times are 0, 5, 10 to 50009, 50010 and 50020, all distinct, so no event replaces another.
  // Good and shared photos stand on both sides of the long run of failures, so removal has to work
  // around the survivors.
  Add(0, good);
  Add(5, shared);
  for (int i = 0; i < cMissing; ++i)
    Add(10 + i, fDir.filePath(QString("missing-%1.jpg").arg(i)));
  Add(10 + cMissing, good);
  Add(20 + cMissing, shared);
  // A bound that only catches a hang: the whole set takes seconds.
  ASSERT_TRUE(testapp::WaitUntil(
      [&] { return reported.size() == cMissing + 2 && fProject.AllLoaded(); }, 300000));
  EXPECT_EQ(fProject.Count(), 2);
  EXPECT_EQ(fProject.FileNameAt(0), good);
  EXPECT_EQ(fProject.FileNameAt(1), good);
  // The second good event moves from the far end to index 1 but keeps its time, 50010.
  EXPECT_EQ(fProject.TimeAt(1), 10 + cMissing);
  // The shared photo was requested twice and reports twice, giving 50002 reports in total but only
  // 50001 distinct paths.
  EXPECT_EQ(reported.count(shared), 2);
  const QSet<QString> distinct(reported.begin(), reported.end());
  EXPECT_EQ(distinct.size(), cMissing + 1);
}

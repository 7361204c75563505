// Explorer benchmark: a folder of 300 photos of 4000x3000 opened in the
// "Gallery" of a shown explorer frame. The photos are made as a camera
// writes them, with a 160x120 EXIF preview; "--no-previews" makes them
// without, so that every thumbnail is decoded from the photo itself. Prints the time until the
// first screen of thumbnails is shown, until all are, and the longest gap between ticks of a 5 ms
// timer on the window thread meanwhile (opening the folder included) with the part of it the
// window thread itself ran, and the processor time spent per photo. Pass a folder to use its
// photos instead of made ones. The photos are read from the system's file cache after the first
// run.

#include "project/options/ExRegistry.h"
#include "ui/explorer/TExplorerFrame.h"
#include "ui/explorer/TPicturesPage.h"
#include "ui/explorer/TThumbnailView.h"
#include "ui/explorer/ThumbnailCache.h"
#include "ui/explorer/ThumbnailModel.h"

#include "support/ExifJpeg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
constexpr int kPhotoCount = 300;

// A camera-like picture: gradients, shapes and grain, so that the JPEG is a
// few megabytes as a real photo is.
QImage MakePhoto(int rSeed) {
  QImage image(4000, 3000, QImage::Format_RGB32);
  QRandomGenerator random(rSeed);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 4000, 3000);
  sky.setColorAt(0, QColor::fromHsv(rSeed * 50 % 360, 120, 230));
  sky.setColorAt(1, QColor::fromHsv(rSeed * 90 % 360, 200, 60));
  painter.fillRect(image.rect(), sky);
  for (int i = 0; i < 60; ++i) {
    painter.setBrush(QColor::fromHsv(random.bounded(360), 150, 200));
    painter.drawEllipse(QPoint(random.bounded(4000), random.bounded(3000)), random.bounded(400),
                        random.bounded(400));
  }
  painter.end();
  for (int y = 0; y < image.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int grain = int(random.bounded(32)) - 16;
      const QRgb p = line[x];
      line[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                     std::clamp(qBlue(p) + grain, 0, 255));
    }
  }
  return image;
}

// The processor time of the calling thread.
double WindowThreadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

bool FirstScreenShown(TThumbnailView *rView) {
  const tThumbnailModelC *model = rView->Thumbnails();
  const QRect visible = rView->viewport()->rect();
  bool any = false;
  for (int row = 0; row < model->rowCount(); ++row) {
    if (!rView->visualRect(model->index(row)).intersects(visible))
      continue;
    any = true;
    if (!model->IsDone(row))
      return false;
  }
  return any;
}
} // namespace

int main(int argc, char *argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  SetSettingsFile(dir.filePath("settings.ini"));

  QStringList args = app.arguments().mid(1);
  const bool previews = !args.removeAll(QStringLiteral("--no-previews"));
  // A folder given without photos is filled, so that later runs reuse them.
  const QString folder = !args.isEmpty() ? args.first() : dir.filePath(QStringLiteral("photos"));
  qint64 bytes = 0;
  if (QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files).isEmpty()) {
    QDir().mkpath(folder);
    // Four different pictures, copied to 300 files: each file is decoded.
    for (int i = 0; i < 4; ++i) {
      const QImage photo = MakePhoto(i + 1);
      tExifR exif{"2026:01:02 03:04:05", 1, QImage()};
      if (previews)
        exif.fThumbnail = photo.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      QFile out(QDir(folder).filePath(QStringLiteral("source%1.jpg").arg(i)));
      if (!out.open(QIODevice::WriteOnly))
        return 2;
      out.write(JpegWithExif(photo, 90, exif));
    }
    for (int i = 0; i < kPhotoCount; ++i)
      QFile::copy(QDir(folder).filePath(QStringLiteral("source%1.jpg").arg(i % 4)),
                  QDir(folder).filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QChar('0'))));
    for (int i = 0; i < 4; ++i)
      QFile::remove(QDir(folder).filePath(QStringLiteral("source%1.jpg").arg(i)));
  }
  for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files))
    bytes += file.size();

  tThumbnailCacheC cache(QThread::idealThreadCount());
  TExplorerFrame frame(nullptr, &cache);
  frame.resize(1200, 480);
  frame.show();
  QApplication::processEvents();
  TThumbnailView *gallery = frame.PicturesPage()->Gallery();

  QElapsedTimer clock, tick;
  qint64 longestGap = 0, firstScreen = -1, all = -1;
  // What the window thread itself ran during the longest gap: on a busy
  // machine a long gap can be the thread waiting for a processor, not work.
  double longestGapWork = 0, lastWork = WindowThreadMs();
  int slowTicks = 0;
  QTimer ticker;
  ticker.setInterval(5);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 gap = tick.restart();
    const double work = WindowThreadMs();
    if (gap > longestGap)
      longestGapWork = work - lastWork;
    lastWork = work;
    if (gap > 50)
      ++slowTicks;
    longestGap = std::max(longestGap, gap);
    if (firstScreen < 0 && FirstScreenShown(gallery))
      firstScreen = clock.elapsed();
    if (all < 0 && gallery->Thumbnails()->AllDone()) {
      all = clock.elapsed();
      app.quit();
    }
  });
  QTimer::singleShot(120000, &app, &QApplication::quit);
  ticker.start();
  const std::clock_t cpuStart = std::clock();
  clock.start();
  tick.start();
  frame.PicturesPage()->SelectFolder(folder);
  const qint64 opening = clock.elapsed();
  app.exec();
  // The whole process's processor time: on a busy machine the wall-clock
  // figures grow, this one much less.
  const double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;

  const int photos = gallery->Thumbnails()->rowCount();
  std::printf("explorer_bench: %d photos of 4000x3000 (%.1f MB), %d worker threads\n", photos,
              bytes / 1048576.0, QThread::idealThreadCount());
  std::printf("  first screen of thumbnails: %lld ms (aim <= 500)\n", firstScreen);
  std::printf("  all thumbnails:             %lld ms (aim <= 5000)\n", all);
  std::printf(
      "  longest window-thread gap:  %lld ms (aim <= 50), of which opening the folder %lld ms;"
      " %d gaps over 50 ms\n",
      longestGap, opening, slowTicks);
  std::printf("  window thread's own work in the longest gap: %.0f ms\n", longestGapWork);
  std::printf("  processor time:             %.0f ms, %.1f ms per photo\n", cpuMs,
              photos > 0 ? cpuMs / photos : 0.0);
  return all < 0 ? 1 : 0;
}

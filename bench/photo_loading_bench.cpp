// Photo loading benchmark (not a test): N photos of 4000x3000 with real
// detail, JPEG quality 90, loaded into a project's image cache through the
// ten-worker loader; beside it, in the same run, plain full-size decode +
// scale and libjpeg-turbo's `djpeg -scale 1/2`, each one photo at a time on
// one core.
//
// Usage: photo_loading_bench [N]   (default 16)

#include "project/Event.h"
#include "project/Project.h"
#include "imaging/ImageCache.h"
#include "imaging/PhotoBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kWidth = 4000, kHeight = 3000;

// A photo-like picture: smooth light and colour, edges at many scales and
// sensor-like grain, so that it compresses like a camera picture.
QImage MakeDetailedPhoto(int rSeed) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  uint32_t state = 0x9E3779B9u * (rSeed + 1);
  const double phase = rSeed * 0.7;
  for (int y = 0; y < kHeight; ++y) {
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < kWidth; ++x) {
      state = state * 1664525u + 1013904223u;
      const int grain = int(state >> 28) - 8;
      const double light = 0.5 + 0.5 * std::sin(x * 0.0011 + phase) * std::cos(y * 0.0017);
      const double texture =
          std::sin(x * 0.045 + std::sin(y * 0.021) * 3.0) * std::cos(y * 0.033 + phase) * 40.0;
      const int edge = ((x / 97 + y / 61 + rSeed) % 7 == 0) ? 50 : 0;
      const int r = int(light * 190 + texture) + edge + grain;
      const int g = int(light * 150 - texture * 0.5) + grain + ((x ^ y) & 15);
      const int b = int((1.0 - light) * 170 + texture * 0.3) + edge / 2 + grain;
      line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
    }
  }
  return image;
}

double PhotosPerSecond(int rCount, qint64 rNanoseconds) {
  return rNanoseconds > 0 ? rCount * 1e9 / double(rNanoseconds) : 0.0;
}

// Every photo into a fresh project's image cache through its loader.
double RunLoader(const QStringList &rFiles) {
  tProjectC project;
  project.Clear();
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < rFiles.size(); ++i) {
    auto *event = new tEventC;
    event->fFileName = rFiles[i];
    project.AddEvent(i * 1000, event);
  }
  for (;;) {
    bool all = true;
    for (const QString &file : rFiles)
      all = all && project.ImageCache().Contains(file);
    if (all)
      break;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QThread::usleep(500);
  }
  return PhotosPerSecond(rFiles.size(), timer.nsecsElapsed());
}

// Full-size decode, then the smooth scale to the box, one after another.
double RunFullDecode(const QStringList &rFiles) {
  QElapsedTimer timer;
  timer.start();
  for (const QString &file : rFiles) {
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QImage held = ScaleToPhotoBox(reader.read());
    if (held.isNull())
      std::fprintf(stderr, "cannot decode %s\n", qPrintable(file));
  }
  return PhotosPerSecond(rFiles.size(), timer.nsecsElapsed());
}

// `djpeg -scale 1/2` on each file in turn, output discarded.
double RunDjpeg(const QStringList &rFiles, const QString &rDjpeg) {
  QElapsedTimer timer;
  timer.start();
  for (const QString &file : rFiles) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(rDjpeg, {"-scale", "1/2", "-bmp", file});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
      std::fprintf(stderr, "djpeg failed on %s\n", qPrintable(file));
  }
  return PhotosPerSecond(rFiles.size(), timer.nsecsElapsed());
}
} // namespace

int main(int argc, char *argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 16;

  QTemporaryDir dir;
  std::printf("photo loading: %d photos of %dx%d, JPEG quality 90 (generating...)\n", count, kWidth,
              kHeight);
  std::fflush(stdout);
  QStringList files;
  qint64 bytes = 0;
  for (int i = 0; i < count; ++i) {
    const QString path = dir.filePath(QString("photo%1.jpg").arg(i, 3, 10, QChar('0')));
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    if (!writer.write(MakeDetailedPhoto(i))) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
    bytes += QFileInfo(path).size();
    files << path;
  }
  std::printf("  average file size: %.2f MB; %d cores\n", bytes / 1e6 / count,
              QThread::idealThreadCount());

  // Warm the file cache and the decoders once.
  RunFullDecode(files.mid(0, 1));

  const double loader = RunLoader(files);
  const double full = RunFullDecode(files);
  const QString djpeg = QStandardPaths::findExecutable("djpeg");
  const double half = djpeg.isEmpty() ? 0.0 : RunDjpeg(files, djpeg);

  std::printf("  loader into the cache (10 workers, all cores): %7.2f photos/s\n", loader);
  std::printf("  full-size decode + scale (one core):           %7.2f photos/s\n", full);
  if (djpeg.isEmpty())
    std::printf("  djpeg -scale 1/2 (one core):                   not installed\n");
  else
    std::printf("  djpeg -scale 1/2 (one core):                   %7.2f photos/s\n", half);
  if (full > 0)
    std::printf("  loader / full decode:  %.2fx (aim: at least 2x)\n", loader / full);
  if (half > 0)
    std::printf("  loader / djpeg 1/2:    %.2fx (aim: at least 1.5x)\n", loader / half);
  return 0;
}

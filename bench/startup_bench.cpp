// Start-up benchmark: the editor's window shown with a remembered pictures
// folder of 500 photos as a camera writes them (every tenth 4000x3000, the
// others 1600x1200, all with their EXIF preview). Prints the time from
// making the window to its first paint, and the longest gaps between ticks
// of a 10 ms timer on the window thread over the first 5 s after show(),
// with the part of each gap the window thread itself ran (on a busy machine
// a gap can be the thread waiting for a processor). Pass a folder to keep the
// photos between runs. Aims: first paint <= 1000 ms, longest gap <= 50 ms.

#include "app/TMain.h"
#include "project/options/ExRegistry.h"
#include "project/options/Options.h"
#include "render/kinds/RegisterKinds.h"
#include "ui/DialogService.h"
#include "ui/explorer/ExplorerHistory.h"
#include "ui/kinds/RegisterKindUi.h"

#include "support/ExifJpeg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
constexpr int kPhotoCount = 500;
constexpr int kWatchMs = 5000;
constexpr int kTickMs = 10;

// A camera-like picture: gradients, shapes and grain, so that the JPEG is as
// large as a real photo's.
QImage MakePhoto(int rSeed, QSize rSize) {
  QImage image(rSize, QImage::Format_RGB32);
  QRandomGenerator random(rSeed);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, rSize.width(), rSize.height());
  sky.setColorAt(0, QColor::fromHsv(rSeed * 50 % 360, 120, 230));
  sky.setColorAt(1, QColor::fromHsv(rSeed * 90 % 360, 200, 60));
  painter.fillRect(image.rect(), sky);
  for (int i = 0; i < 60; ++i) {
    painter.setBrush(QColor::fromHsv(random.bounded(360), 150, 200));
    painter.drawEllipse(QPoint(random.bounded(rSize.width()), random.bounded(rSize.height())),
                        random.bounded(rSize.width() / 10), random.bounded(rSize.width() / 10));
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

QByteArray CameraFile(int rSeed, QSize rSize) {
  const QImage photo = MakePhoto(rSeed, rSize);
  const tExifR exif{"2026:01:02 03:04:05", 1,
                    photo.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation)};
  return JpegWithExif(photo, 90, exif);
}

bool MakeFolder(const QString &rFolder) {
  if (QDir(rFolder).entryList({QStringLiteral("*.jpg")}, QDir::Files).size() >= kPhotoCount)
    return true;
  QDir().mkpath(rFolder);
  // A few different pictures of each size, copied: each file is decoded.
  std::vector<QByteArray> large, small;
  for (int i = 0; i < 2; ++i)
    large.push_back(CameraFile(i + 1, {4000, 3000}));
  for (int i = 0; i < 4; ++i)
    small.push_back(CameraFile(i + 10, {1600, 1200}));
  for (int i = 0; i < kPhotoCount; ++i) {
    QFile out(QDir(rFolder).filePath(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QChar('0'))));
    if (!out.open(QIODevice::WriteOnly))
      return false;
    out.write(i % 10 == 0 ? large[size_t(i / 10) % large.size()] : small[size_t(i) % small.size()]);
  }
  return true;
}

double ThreadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// Notes the first paint of the window.
class tFirstPaintC : public QObject {
public:
  explicit tFirstPaintC(const QElapsedTimer &rClock) : fClock(rClock) {}
  qint64 fAt = -1;

protected:
  bool eventFilter(QObject *rObject, QEvent *rEvent) override {
    if (fAt < 0 && rEvent->type() == QEvent::Paint && rObject->isWidgetType() &&
        static_cast<QWidget *>(rObject)->isWindow()) {
      // Counted when the window's paint has been done and flushed: at the
      // next turn of the event loop.
      fAt = 0;
      QTimer::singleShot(0, [this] { fAt = fClock.elapsed(); });
    }
    return false;
  }

private:
  const QElapsedTimer &fClock;
};

struct tGapR {
  qint64 fMs;
  qint64 fAt; // since show()
  double fWork;
};
} // namespace

int main(int argc, char *argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir dir;
  qputenv("VANTOREL_HOME", dir.filePath(QStringLiteral("home")).toLocal8Bit());
  qputenv("VANTOREL_AUDIO", "null");
  QDir().mkpath(dir.filePath(QStringLiteral("home")));
  QApplication app(argc, argv);
  SetSettingsFile(dir.filePath(QStringLiteral("settings.ini")));
  registerBuiltinKinds();
  registerBuiltinKindUi();
  // Nothing asks: no wizard, and any question is answered at once.
  WriteOptionBool(QStringLiteral("DisableWizard"), true);
  ui::tDialogServiceC::SetScript([](const ui::tDialogRequestR &) { return ui::tDialogAnswerR{}; });

  const QStringList args = app.arguments().mid(1);
  const QString folder = !args.isEmpty() ? args.first() : dir.filePath(QStringLiteral("photos"));
  if (!MakeFolder(folder))
    return 2;
  qint64 bytes = 0;
  for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files))
    bytes += file.size();
  const tExplorerHistoryC history;
  history.CreateAccountKey();
  history.SetStoredImagesFolder(QDir::toNativeSeparators(folder));
  tExplorerHistoryC::Flush();

  QElapsedTimer clock;
  tFirstPaintC firstPaint(clock);
  app.installEventFilter(&firstPaint);
  clock.start();
  const double workStart = ThreadMs();
  auto *window = new TMain(QString());
  const qint64 made = clock.elapsed();
  const double madeWork = ThreadMs() - workStart;
  window->resize(1280, 800);
  window->show();
  const qint64 shown = clock.elapsed();

  std::vector<tGapR> gaps;
  QElapsedTimer tick;
  double lastWork = ThreadMs();
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(kTickMs);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 gap = tick.restart();
    const double work = ThreadMs();
    gaps.push_back({gap, clock.elapsed() - shown, work - lastWork});
    lastWork = work;
    if (clock.elapsed() - shown >= kWatchMs)
      app.quit();
  });
  ticker.start();
  tick.start();
  app.exec();
  delete window;

  std::sort(gaps.begin(), gaps.end(),
            [](const tGapR &rA, const tGapR &rB) { return rA.fMs > rB.fMs; });
  const long over =
      std::count_if(gaps.begin(), gaps.end(), [](const tGapR &r) { return r.fMs > 50; });
  std::printf("startup_bench: %d photos in the remembered folder (%.1f MB)\n", kPhotoCount,
              bytes / 1048576.0);
  std::printf("  window made:                %lld ms, its own work %.0f ms\n", made, madeWork);
  std::printf("  shown:                      %lld ms\n", shown);
  std::printf("  first paint:                %lld ms (aim <= 1000)\n", firstPaint.fAt);
  if (!gaps.empty())
    std::printf(
        "  longest window-thread gap:  %lld ms at %lld ms, its own work %.0f ms (aim <= 50);"
        " %ld gaps over 50 ms in %d ms\n",
        gaps.front().fMs, gaps.front().fAt, gaps.front().fWork, over, kWatchMs);
  for (size_t i = 1; i < std::min<size_t>(gaps.size(), 5); ++i)
    std::printf("  next gap:                   %lld ms at %lld ms, its own work %.0f ms\n",
                gaps[i].fMs, gaps[i].fAt, gaps[i].fWork);
  return 0;
}

#include "BeatMapJob.h"

#include "FileMessages.h"
#include "media/AudioDecoder.h"
#include "media/TrackFiles.h"
#include "media/beats/BeatMapDetection.h"

#include <QFileInfo>
#include <QThreadPool>
#include <cmath>
#include <exception>

namespace app {

namespace {
// Thrown through the detection to stop it.
struct tCancelledR {};
} // namespace

tBeatMapJobC::tBeatMapJobC(const QString &rMusicPath, QObject *rParent)
    : QObject(rParent), fMusicPath(rMusicPath) {}

tBeatMapJobC::~tBeatMapJobC() {
  fCancelled.store(true);
  if (fDone.valid())
    fDone.wait();
}

bool tBeatMapJobC::NeedsDetection(const QString &rMusicPath) {
  return FindTrackFiles(rMusicPath).fMapFile.isEmpty();
}

bool tBeatMapJobC::IsRunning() const {
  // Over once its end is told: Finished can arrive on the window thread
  // before the worker has stepped out of the task.
  return fDone.valid() && !fEnded.load();
}

void tBeatMapJobC::Start() {
  if (fDone.valid())
    return;
  auto task = std::make_shared<std::packaged_task<void()>>([this] { run(); });
  fDone = task->get_future();
  QThreadPool::globalInstance()->start([task] { (*task)(); });
}

QString tBeatMapJobC::PlainReason(const QString &rDetectionError) {
  // The detection's own words name files by their full paths; the message
  // around the reason names the song already.
  const auto starts = [&](const char *rText) {
    return rDetectionError.startsWith(QLatin1String(rText));
  };
  if (starts("no beats found"))
    return QStringLiteral("the music has no beat that could be followed");
  if (starts("no sound could be decoded"))
    return QStringLiteral("it holds no sound that could be decoded");
  if (starts("cannot open music file") || starts("cannot read music file"))
    return ReadProblem(fMusicPath);
  if (starts("cannot write") || starts("cannot make the folder")) {
    fSaveFailed.store(true);
    // A folder that is not there could not be made in its own folder.
    const QString map = DetectedMapPath(fMusicPath);
    const QFileInfo folder(QFileInfo(map).absolutePath());
    return WriteProblem(folder.isDir() ? map : folder.absoluteFilePath());
  }
  return rDetectionError;
}

void tBeatMapJobC::run() {
  QString map, error;
  bool cancelled = false;
  try {
    int lastPercent = -1;
    map = DetectAndSaveBeatMap(fMusicPath, {}, {}, [this, &lastPercent](double rFraction) {
            if (fCancelled.load())
              throw tCancelledR{};
            const int percent = int(std::lround(rFraction * 100.0));
            // One queued signal a percent is plenty for a progress bar.
            if (percent != lastPercent) {
              lastPercent = percent;
              emit Progress(percent);
            }
          }).fFile;
  } catch (const tCancelledR &) {
    cancelled = true;
  } catch (const tMusicFileErrorC &rError) {
    error = rError.Reason();
  } catch (const std::exception &rError) {
    error = PlainReason(QString::fromUtf8(rError.what()));
  } catch (...) {
    error = QStringLiteral("an unexpected error occurred");
  }
  fEnded.store(true);
  emit Finished(map, error, cancelled);
}

} // namespace app

/*
 * Turns a music file into a saved beat map in one straight pass: it checks the input, settles the
 * target path, detects the beats, picks photo positions among them, writes the map and returns a
 * summary of it. Each check throws before SaveBeatMap is reached, so a failed or cancelled
 * detection leaves a map already at the target as it was.
 */
#include "BeatMapDetection.h"

#include "media/BeatMapWriter.h"
#include "media/TrackFiles.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

tDetectedMapR DetectAndSaveBeatMap(const QString &rMusicPath, const QString &rOutput,
                                   const tPhotoDensityR &rDensity,
                                   const std::function<void(double)> &rProgress) {
  if (!QFileInfo(rMusicPath).isFile())
    throw std::runtime_error(
        QString("cannot open music file \"%1\"").arg(rMusicPath).toStdString());
  // Settled before the slow decoding, so a track without a target path fails at once.
  const QString target = rOutput.isEmpty() ? DetectedMapPath(rMusicPath) : rOutput;
  if (target.isEmpty())
    throw std::runtime_error(
        QString("cannot read music file \"%1\"").arg(rMusicPath).toStdString());
  const tBeatAnalysisR analysis = DetectBeats(rMusicPath, rProgress);
  // A map without beats would take no photos at all.
  if (analysis.fBeats.empty())
    throw std::runtime_error(QString("no beats found in \"%1\"").arg(rMusicPath).toStdString());
  const std::vector<int> photos = PlacePhotoMarkers(analysis, rDensity);
  tIntegerListC<int> markers;
  markers.SetSorted(true);
  MakeBeatMarkers(analysis, photos, markers);

  // Made only after detection has succeeded, so a cancelled run leaves no empty folder.
  const QFileInfo output(target);
  if (!QDir().mkpath(output.absolutePath()))
    throw std::runtime_error(
        QString("cannot make the folder \"%1\"").arg(output.absolutePath()).toStdString());
  SaveBeatMap(output.absoluteFilePath(), markers);
  tDetectedMapR result;
  result.fFile = output.absoluteFilePath();
  result.fBpm = analysis.fBpm;
  result.fBeats = int(analysis.fBeats.size());
  result.fMeter = analysis.fMeter;
  result.fDownbeats = int(analysis.fDownbeats.size());
  result.fPhotoMarkers = int(photos.size());
  result.fDurationMs = analysis.fDurationMs;
  return result;
}

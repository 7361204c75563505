#pragma once
// Detecting a music file's beat map and saving it where the editor's lookup
// finds it, shared by the beatmap-detect and make commands.

#include "media/beats/BeatDetector.h"

#include <QString>

struct tDetectedMapR {
  QString fFile; // the written beat map, absolute
  double fBpm = 0.0;
  int fBeats = 0;
  int fPhotoMarkers = 0;
  int fDurationMs = 0;
};

// The default place of a music file's beat map: the metadata folder of the
// program's folder, under the music file's name with ".czm".
QString DefaultBeatMapPath(const QString &rMusicPath);
// Detects, places photo positions at rDensity and writes rOutput (its folder
// is made when missing). Progress goes to stderr. Throws
// std::runtime_error with the message to show; nothing is written then.
tDetectedMapR DetectAndSaveBeatMap(const QString &rMusicPath, const QString &rOutput,
                                   const tPhotoDensityR &rDensity);

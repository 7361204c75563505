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

// Detects, places photo positions at rDensity and writes rOutput (its folder
// is made when missing); an empty rOutput is the place where the track-files
// lookup finds a detected map (DetectedMapPath). Progress goes to stderr. Throws
// std::runtime_error with the message to show; nothing is written then.
tDetectedMapR DetectAndSaveBeatMap(const QString &rMusicPath, const QString &rOutput,
                                   const tPhotoDensityR &rDensity);

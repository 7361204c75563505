#pragma once
// Detecting a music file's beat map and saving it where the editor's lookup
// finds it: the editor for a song without a map, and the command line's
// beatmap-detect and make.

#include "BeatDetector.h"

#include <QString>
#include <functional>

struct tDetectedMapR {
  QString fFile; // the written beat map, absolute
  double fBpm = 0.0;
  int fBeats = 0;
  QString fMeter;     // "4/4", "3/4", "6/8"...
  int fDownbeats = 0; // bar starts
  int fPhotoMarkers = 0;
  int fDurationMs = 0;
};

// Detects, places photo positions at rDensity and writes rOutput (its folder
// is made when missing); an empty rOutput is the place where the track-files
// lookup finds a detected map (DetectedMapPath). rProgress gets the fraction
// decoded now and then (0 while the length is unknown); whatever it throws
// stops the detection and passes on, which is how a caller cancels. Throws
// std::runtime_error with the message to show; nothing is written then.
tDetectedMapR DetectAndSaveBeatMap(const QString &rMusicPath, const QString &rOutput,
                                   const tPhotoDensityR &rDensity,
                                   const std::function<void(double)> &rProgress = {});

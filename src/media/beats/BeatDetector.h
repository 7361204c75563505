#pragma once
// Beat maps for music that comes without one: the beats of the track, its
// metre and bar starts, and photo positions on bar starts at a chosen
// density.

#include "base/lists/IntegerList.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

// How often a photo position falls: on every beat, every bar, every two
// bars, or on the beat closest to every fSeconds (bar starts preferred).
struct tPhotoDensityR {
  enum tKindE { eBeat, eBar, eTwoBars, eSeconds };
  tKindE fKind = eSeconds;
  double fSeconds = 4.0;
  // "beat", "bar", "2bars" or a number of seconds with an "s" ("4s",
  // "2.5s"); nothing for any other text.
  static std::optional<tPhotoDensityR> Parse(const QString &rText);
};

struct tBeatAnalysisR {
  double fBpm = 0.0;
  std::vector<int> fBeats;       // ms, ascending
  std::vector<double> fStrength; // low-band onset energy at each beat
  int fBarPhase = 0;             // index of the first bar start in fBeats
  int fBeatsPerBar = 4;
  QString fMeter = QStringLiteral("4/4"); // "3/4", "4/4", "5/4", "6/8"...
  std::vector<int> fDownbeats;            // ms, the bar starts among fBeats
  int fDurationMs = 0;
};

// Photo positions are never closer than this.
constexpr int cMinPhotoSpacingMs = 1500;

// Decodes rMusicPath and tracks its beats. rProgress gets the fraction done
// (by the track's declared length) now and then. Throws std::runtime_error
// with the message to show when the file cannot be decoded or holds no sound.
tBeatAnalysisR DetectBeats(const QString &rMusicPath,
                           const std::function<void(double)> &rProgress = {});
// The same over mono samples in -1..1 at rSampleRate.
tBeatAnalysisR DetectBeats(const std::vector<float> &rMono, int rSampleRate);

// Photo positions (ms, ascending, at least cMinPhotoSpacingMs apart): on
// bar starts for every density but a beat's, each on a beat of rAnalysis.
std::vector<int> PlacePhotoMarkers(const tBeatAnalysisR &rAnalysis, const tPhotoDensityR &rDensity);
// Fills rMarkers (cleared first) with every beat as a beat marker and the
// photo positions as photo markers.
void MakeBeatMarkers(const tBeatAnalysisR &rAnalysis, const std::vector<int> &rPhotoPositions,
                     tIntegerListC<int> &rMarkers);

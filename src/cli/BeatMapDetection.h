#pragma once
// The beat-map detection of the beatmap-detect and make commands, with its
// progress on the terminal.

#include "media/beats/BeatMapDetection.h"

// DetectAndSaveBeatMap with a progress bar on stderr.
tDetectedMapR DetectAndSaveBeatMapWithProgress(const QString &rMusicPath, const QString &rOutput,
                                               const tPhotoDensityR &rDensity);

/*
 * Passes each fraction the detection reports to the progress display, and ends that display
 * whether the detection returns or throws.
 */
#include "BeatMapDetection.h"

#include "Commands.h"

tDetectedMapR DetectAndSaveBeatMapWithProgress(const QString &rMusicPath, const QString &rOutput,
                                               const tPhotoDensityR &rDensity) {
  try {
    const tDetectedMapR map =
        DetectAndSaveBeatMap(rMusicPath, rOutput, rDensity,
                             [](double rFraction) { ReportProgress("Finding beats", rFraction); });
    FinishProgress();
    return map;
  } catch (...) {
    FinishProgress();
    // Rethrown as it came, so the caller still catches the original exception type.
    throw;
  }
}

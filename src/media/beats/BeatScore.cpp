#include "BeatScore.h"

#include <algorithm>
#include <cmath>

double BeatFMeasure(const std::vector<double> &rDetected, const std::vector<double> &rReference,
                    double rTolerance, double rSkipSeconds) {
  // Detections just before the cut still match reference beats just after
  // it: a beat on the cut is not lost to a millisecond of rounding.
  const std::vector<double> detected(
      std::lower_bound(rDetected.begin(), rDetected.end(), rSkipSeconds - rTolerance),
      rDetected.end());
  const std::vector<double> reference(
      std::lower_bound(rReference.begin(), rReference.end(), rSkipSeconds), rReference.end());
  // Both lists ascend and a tolerance below half a beat lets each reference
  // beat match at most one detection: the nearest free one is the match.
  std::vector<bool> used(detected.size(), false);
  size_t matched = 0, start = 0;
  for (const double beat : reference) {
    while (start < detected.size() && detected[start] < beat - rTolerance)
      ++start;
    size_t best = detected.size();
    for (size_t i = start; i < detected.size() && detected[i] <= beat + rTolerance; ++i)
      if (!used[i] && (best == detected.size() ||
                       std::abs(detected[i] - beat) < std::abs(detected[best] - beat)))
        best = i;
    if (best < detected.size()) {
      used[best] = true;
      ++matched;
    }
  }
  size_t counted = 0;
  for (size_t i = 0; i < detected.size(); ++i)
    counted += used[i] || detected[i] >= rSkipSeconds;
  if (counted == 0 && reference.empty())
    return 1.0;
  if (matched == 0)
    return 0.0;
  const double precision = double(matched) / double(counted);
  const double recall = double(matched) / double(reference.size());
  return 2.0 * precision * recall / (precision + recall);
}

#include "BeatScore.h"

#include <algorithm>
#include <cmath>

double BeatFMeasure(const std::vector<double> &rDetected, const std::vector<double> &rReference,
                    double rTolerance, double rSkipSeconds) {
  const auto from = [rSkipSeconds](const std::vector<double> &rBeats) {
    return std::lower_bound(rBeats.begin(), rBeats.end(), rSkipSeconds);
  };
  const std::vector<double> detected(from(rDetected), rDetected.end());
  const std::vector<double> reference(from(rReference), rReference.end());
  if (detected.empty() && reference.empty())
    return 1.0;
  if (detected.empty() || reference.empty())
    return 0.0;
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
  const double precision = double(matched) / double(detected.size());
  const double recall = double(matched) / double(reference.size());
  return matched == 0 ? 0.0 : 2.0 * precision * recall / (precision + recall);
}

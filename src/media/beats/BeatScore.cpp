/*
 * Scores detected beats against reference beats in two independent ways, both relying on ascending
 * lists because they search by bisection. BeatFMeasure pairs beats one to one and weighs missed
 * beats against extra ones. BeatContinuity looks at successive pairs of beats, so it also judges
 * whether the tempo holds, and runs one helper over the reference and four variants of it.
 */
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
  // start only moves forward: a detection too early for this reference beat is too early for the
  // later ones as well.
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
  // A detection before the cut counts only when matched. With a skip of 5.0, one at 4.95 counts if
  // it matches a reference beat at 5.01, but is otherwise ignored rather than held against the
  // precision.
  size_t counted = 0;
  for (size_t i = 0; i < detected.size(); ++i)
    counted += used[i] || detected[i] >= rSkipSeconds;
  if (counted == 0 && reference.empty())
    return 1.0;
  // Also catches the case of one empty list, so the divisions below never see a zero.
  if (matched == 0)
    return 0.0;
  const double precision = double(matched) / double(counted);
  const double recall = double(matched) / double(reference.size());
  // The harmonic mean: 8 matches among 10 detections and 16 reference beats give 0.8 and 0.5, so
  // about 0.62.
  return 2.0 * precision * recall / (precision + recall);
}

namespace {
constexpr double cContinuityShare = 0.175;

// The detection nearest to rAt, or the end.
size_t nearestTo(const std::vector<double> &rDetected, double rAt) {
  const auto after = std::lower_bound(rDetected.begin(), rDetected.end(), rAt);
  if (after == rDetected.end())
    return rDetected.empty() ? 0 : rDetected.size() - 1;
  // A tie goes to the later detection.
  if (after != rDetected.begin() && rAt - *(after - 1) < *after - rAt)
    return size_t(after - rDetected.begin()) - 1;
  return size_t(after - rDetected.begin());
}

double continuity(const std::vector<double> &rDetected, const std::vector<double> &rReference,
                  double rSkipSeconds) {
  if (rDetected.size() < 2 || rReference.size() < 2)
    return 0.0;
  size_t counted = 0, correct = 0;
  for (size_t j = 1; j < rReference.size(); ++j) {
    if (rReference[j] < rSkipSeconds)
      continue;
    ++counted;
    const double length = rReference[j] - rReference[j - 1];
    const double tolerance = cContinuityShare * length;
    const size_t k = nearestTo(rDetected, rReference[j]);
    // The first detection has no predecessor to check the step with, so it cannot count as
    // correct.
    if (k == 0 || std::abs(rDetected[k] - rReference[j]) > tolerance)
      continue;
    if (std::abs(rDetected[k - 1] - rReference[j - 1]) > tolerance)
      continue;
    // Both ends can pass while the step fails: for beats 0.5 s apart the tolerance is 0.0875 s,
    // and errors of 0.08 s in opposite directions change the step by 0.16 s.
    if (std::abs((rDetected[k] - rDetected[k - 1]) - length) > tolerance)
      continue;
    ++correct;
  }
  return counted > 0 ? double(correct) / double(counted) : 0.0;
}
} // namespace

tBeatContinuityR BeatContinuity(const std::vector<double> &rDetected,
                                const std::vector<double> &rReference, double rSkipSeconds) {
  tBeatContinuityR result;
  result.fCmlt = continuity(rDetected, rReference, rSkipSeconds);
  // A reference of 1, 2, 3, 4 gives off-beats 1.5, 2.5, 3.5, a doubled list 1, 1.5, 2 up to 4, and
  // the halves 1, 3 and 2, 4.
  std::vector<double> offbeats, doubled, oddHalf, evenHalf;
  for (size_t j = 0; j + 1 < rReference.size(); ++j) {
    const double middle = 0.5 * (rReference[j] + rReference[j + 1]);
    offbeats.push_back(middle);
    doubled.push_back(rReference[j]);
    doubled.push_back(middle);
  }
  if (!rReference.empty())
    doubled.push_back(rReference.back());
  for (size_t j = 0; j < rReference.size(); ++j)
    (j % 2 == 0 ? evenHalf : oddHalf).push_back(rReference[j]);
  result.fAmlt = result.fCmlt;
  for (const auto *variant : {&offbeats, &doubled, &oddHalf, &evenHalf})
    result.fAmlt = std::max(result.fAmlt, continuity(rDetected, *variant, rSkipSeconds));
  return result;
}

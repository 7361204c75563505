#include "BeatViterbi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {
// How strongly the period holds from beat to beat: a change by a share x of
// the period costs cTempoHold * x in log-likelihood.
constexpr double cTempoHold = 100.0;
// The beat region is this share of the period; a beat sounds there.
constexpr int cRegionShare = 16;
constexpr double cFloor = 1e-4;
} // namespace

std::vector<double> TrackBeatPointer(const std::vector<float> &rActivation, int rShortest,
                                     int rLongest) {
  const long frames = long(rActivation.size());
  rShortest = std::max(2, rShortest);
  rLongest = std::max(rShortest, rLongest);
  const int periods = rLongest - rShortest + 1;
  if (frames < 2 || periods > 250)
    return {};

  // The transition between periods at a beat, normalised over the next one.
  std::vector<double> change(size_t(periods) * size_t(periods));
  for (int from = 0; from < periods; ++from) {
    double total = 0.0;
    for (int to = 0; to < periods; ++to) {
      const double share = std::abs(double(rShortest + to) / double(rShortest + from) - 1.0);
      total += std::exp(-cTempoHold * share);
    }
    for (int to = 0; to < periods; ++to) {
      const double share = std::abs(double(rShortest + to) / double(rShortest + from) - 1.0);
      change[size_t(from) * size_t(periods) + size_t(to)] = -cTempoHold * share - std::log(total);
    }
  }

  // Each period's positions sit in a ring: position p at frame t in slot
  // (t - p) mod period, so advancing every position is free. Scores are kept
  // less the non-beat likelihood summed so far (the same for every state),
  // so only the beat region's positions need adding to.
  std::vector<size_t> first(size_t(periods) + 1, 0);
  for (int k = 0; k < periods; ++k)
    first[size_t(k) + 1] = first[size_t(k)] + size_t(rShortest + k);
  std::vector<double> score(first.back(), 0.0);
  std::vector<double> boundary(static_cast<size_t>(periods));
  // Per frame, which period the beat starting there came from.
  std::vector<uint8_t> from(size_t(frames) * size_t(periods), 0);
  std::vector<int> region(static_cast<size_t>(periods));
  for (int k = 0; k < periods; ++k)
    region[size_t(k)] = std::max(1, (rShortest + k + cRegionShare / 2) / cRegionShare);

  for (long t = 0; t < frames; ++t) {
    const double value = std::clamp(double(rActivation[size_t(t)]), 0.0, 1.0);
    const double beat = std::log(std::max(cFloor, value));
    const double other = std::log(std::max(cFloor, (1.0 - value) / (cRegionShare - 1)));
    const double gain = beat - other;
    // A beat starts: from the last position of any period.
    for (int to = 0; to < periods; ++to) {
      double best = -std::numeric_limits<double>::infinity();
      int bestFrom = to;
      for (int k = 0; k < periods; ++k) {
        const int period = rShortest + k;
        const double last = score[first[size_t(k)] + size_t(t % period)];
        const double candidate = last + change[size_t(k) * size_t(periods) + size_t(to)];
        if (candidate > best) {
          best = candidate;
          bestFrom = k;
        }
      }
      boundary[size_t(to)] = best;
      from[size_t(t) * size_t(periods) + size_t(to)] = uint8_t(bestFrom);
    }
    for (int k = 0; k < periods; ++k) {
      const int period = rShortest + k;
      double *ring = score.data() + first[size_t(k)];
      ring[t % period] = t == 0 ? 0.0 : boundary[size_t(k)];
      for (int p = 0; p < region[size_t(k)]; ++p)
        ring[((t - p) % period + period) % period] += gain;
    }
  }

  // The best final state, and back from it beat by beat.
  int k = 0;
  long position = 0;
  double best = -std::numeric_limits<double>::infinity();
  for (int j = 0; j < periods; ++j) {
    const int period = rShortest + j;
    for (int slot = 0; slot < period; ++slot) {
      const double value = score[first[size_t(j)] + size_t(slot)];
      if (value > best) {
        best = value;
        k = j;
        position = (((frames - 1) - slot) % period + period) % period;
      }
    }
  }
  std::vector<long> starts;
  for (long t = frames - 1 - position; t >= 0;) {
    starts.push_back(t);
    const int previous = from[size_t(t) * size_t(periods) + size_t(k)];
    t -= rShortest + previous;
    k = previous;
  }
  std::reverse(starts.begin(), starts.end());

  // Within each beat region, the beat is where the activation peaks.
  std::vector<double> beats;
  for (const long start : starts) {
    const long width = std::max(1, (rLongest + rShortest) / 2 / cRegionShare);
    long peak = start;
    for (long t = start; t < std::min(frames, start + width + 1); ++t)
      if (rActivation[size_t(t)] > rActivation[size_t(peak)])
        peak = t;
    double offset = 0.0;
    if (peak > 0 && peak + 1 < frames) {
      const double a = rActivation[size_t(peak - 1)], b = rActivation[size_t(peak)],
                   c = rActivation[size_t(peak + 1)];
      const double curve = a - 2.0 * b + c;
      if (curve < 0.0)
        offset = std::clamp(0.5 * (a - c) / curve, -0.5, 0.5);
    }
    beats.push_back(double(peak) + offset);
  }
  return beats;
}

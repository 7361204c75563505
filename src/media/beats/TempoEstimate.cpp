#include "TempoEstimate.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
constexpr double cMinBpm = 40.0, cMaxBpm = 240.0;
// The tempo listeners tap to most readily, and how widely (in octaves) the
// preference spreads.
constexpr double cPreferredBpm = 115.0, cPreferenceOctaves = 0.9;

// rCurve less its mean over about half a second, negative parts cut, as the
// onsets stand out from what goes on around them.
std::vector<double> peaks(const std::vector<float> &rCurve, double rFrameRate) {
  const long count = long(rCurve.size());
  const long half = std::max(1L, std::lround(0.25 * rFrameRate));
  std::vector<double> prefix(size_t(count) + 1, 0.0);
  for (long i = 0; i < count; ++i)
    prefix[size_t(i) + 1] = prefix[size_t(i)] + rCurve[size_t(i)];
  std::vector<double> result(static_cast<size_t>(count));
  for (long i = 0; i < count; ++i) {
    const long from = std::max(0L, i - half), to = std::min(count, i + half + 1);
    const double mean = (prefix[size_t(to)] - prefix[size_t(from)]) / double(to - from);
    result[size_t(i)] = std::max(0.0, rCurve[size_t(i)] - mean);
  }
  return result;
}

// The autocorrelation for lags 0..rMaxLag, divided by its value at lag 0.
std::vector<double> autocorrelation(const std::vector<double> &rCurve, long rMaxLag) {
  const long count = long(rCurve.size());
  std::vector<double> result(size_t(rMaxLag) + 1, 0.0);
  for (long lag = 0; lag <= rMaxLag && lag < count; ++lag) {
    double sum = 0.0;
    for (long i = lag; i < count; ++i)
      sum += rCurve[size_t(i)] * rCurve[size_t(i - lag)];
    result[size_t(lag)] = sum / double(count - lag);
  }
  if (result[0] > 0.0)
    for (double &value : result)
      value /= result[0];
  else
    std::fill(result.begin(), result.end(), 0.0);
  return result;
}

double at(const std::vector<double> &rValues, double rLag) {
  const auto low = size_t(std::floor(rLag));
  if (low + 1 >= rValues.size())
    return 0.0;
  const double share = rLag - double(low);
  // The best of the neighbourhood: a period between two lags shows in both.
  const double peak = std::max({rValues[low], rValues[low + 1], low > 0 ? rValues[low - 1] : 0.0,
                                low + 2 < rValues.size() ? rValues[low + 2] : 0.0});
  return 0.5 * ((1.0 - share) * rValues[low] + share * rValues[low + 1]) + 0.5 * peak;
}
} // namespace

double EstimateBeatPeriod(const std::vector<float> &rOnsets, const std::vector<float> &rLow,
                          const std::vector<float> &rHarmonic, double rFrameRate) {
  const double shortest = 60.0 * rFrameRate / cMaxBpm, longest = 60.0 * rFrameRate / cMinBpm;
  const long maxLag = long(std::ceil(4.0 * longest)) + 2;
  const std::vector<double> onsets = autocorrelation(peaks(rOnsets, rFrameRate), maxLag);
  const std::vector<double> low = autocorrelation(peaks(rLow, rFrameRate), maxLag);
  const std::vector<double> harmonic = autocorrelation(peaks(rHarmonic, rFrameRate), maxLag);
  // Periodicity at a lag: of the onsets, and of the kick and bass and the
  // chord changes that mark the beat more than the fills between.
  const auto periodicity = [&](double rLag) {
    return at(onsets, rLag) + 0.7 * at(low, rLag) + 0.5 * at(harmonic, rLag);
  };
  // A beat period repeats at its multiples too: the bar and the phrase.
  const auto salience = [&](double rLag) {
    double sum = 0.0;
    for (int k = 1; k <= 4; ++k)
      sum += periodicity(k * rLag) / std::sqrt(double(k));
    return sum;
  };
  const auto preference = [&](double rLag) {
    const double octaves = std::log2(60.0 * rFrameRate / rLag / cPreferredBpm);
    return std::exp(-0.5 * octaves * octaves / (cPreferenceOctaves * cPreferenceOctaves));
  };
  double best = 0.0, bestScore = 0.0;
  for (double lag = shortest; lag <= longest; lag += 0.25) {
    const double score = salience(lag) * preference(lag);
    if (score > bestScore) {
      bestScore = score;
      best = lag;
    }
  }
  if (!(bestScore > 0.0))
    return 0.0;
  return best;
}

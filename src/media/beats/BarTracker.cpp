#include "BarTracker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace {
constexpr int cChroma = 12;
using tChromaT = std::array<double, cChroma>;

double largestNear(const std::vector<float> &rCurve, double rFrame, long rReach) {
  const long centre = std::lround(rFrame);
  double most = 0.0;
  for (long t = std::max(0L, centre - rReach);
       t <= std::min(long(rCurve.size()) - 1, centre + rReach); ++t)
    most = std::max(most, double(rCurve[size_t(t)]));
  return most;
}

double distance(const tChromaT &rA, const tChromaT &rB) {
  double sumA = 0.0, sumB = 0.0;
  for (int c = 0; c < cChroma; ++c) {
    sumA += rA[size_t(c)];
    sumB += rB[size_t(c)];
  }
  if (!(sumA > 0.0) || !(sumB > 0.0))
    return 0.0;
  double d = 0.0;
  for (int c = 0; c < cChroma; ++c)
    d += std::abs(rA[size_t(c)] / sumA - rB[size_t(c)] / sumB);
  return 0.5 * d;
}

// True when the onsets between beats fall on the thirds more than on the
// half.
bool dividedInThree(const std::vector<double> &rBeats, const std::vector<float> &rOnsets) {
  double halves = 0.0, thirds = 0.0;
  for (size_t i = 1; i < rBeats.size(); ++i) {
    const double a = rBeats[i - 1], length = rBeats[i] - a;
    halves += largestNear(rOnsets, a + length / 2.0, 1);
    thirds += 0.5 * (largestNear(rOnsets, a + length / 3.0, 1) +
                     largestNear(rOnsets, a + 2.0 * length / 3.0, 1));
  }
  return thirds > 1.3 * halves;
}

// A change of the bar's phase costs as much as this many bar starts that
// stand out clearly.
constexpr double cPhaseJump = 4.0;

// The bar starts among the beats: a hidden Markov model of the beat's
// position in the bar, advancing one beat at a time and jumping rarely (a
// beat the tracking missed or added, a bar of another length), decoded with
// Viterbi over how much each beat stands out as a bar start. rPhase, the
// best steady phase, is where it starts.
std::vector<size_t> decodeBarStarts(const std::vector<double> &rStartness, int rPerBar,
                                    int rPhase) {
  const size_t count = rStartness.size();
  const auto states = size_t(rPerBar);
  const double mean = std::accumulate(rStartness.begin(), rStartness.end(), 0.0) /
                      double(std::max<size_t>(1, count));
  std::vector<double> score(states, -cPhaseJump), next(states);
  score[size_t((rPerBar - rPhase % rPerBar) % rPerBar)] = 0.0;
  std::vector<uint8_t> from(count * states, 0);
  for (size_t i = 0; i < count; ++i) {
    const auto best = size_t(std::max_element(score.begin(), score.end()) - score.begin());
    for (size_t q = 0; q < states; ++q) {
      const size_t before = (q + states - 1) % states;
      double value = i == 0 ? score[q] : score[before];
      size_t origin = i == 0 ? q : before;
      if (i > 0 && score[best] - cPhaseJump > value) {
        value = score[best] - cPhaseJump;
        origin = best;
      }
      next[q] = value + (q == 0 ? rStartness[i] - mean : 0.0);
      from[i * states + q] = uint8_t(origin);
    }
    score.swap(next);
  }
  std::vector<size_t> starts;
  auto state = size_t(std::max_element(score.begin(), score.end()) - score.begin());
  for (size_t i = count; i-- > 0;) {
    if (state == 0)
      starts.push_back(i);
    state = from[i * states + state];
  }
  std::reverse(starts.begin(), starts.end());
  return starts;
}
} // namespace

tBarsR FindBars(const std::vector<double> &rBeats, const std::vector<float> &rOnsets,
                const std::vector<float> &rLow, const std::vector<float> &rChroma) {
  tBarsR bars;
  const size_t count = rBeats.size();
  if (count < 8) {
    // Too few beats to tell: bars of four from the first.
    for (size_t i = 0; i < count; i += 4)
      bars.fStarts.push_back(i);
    return bars;
  }
  bars.fCompound = dividedInThree(rBeats, rOnsets);

  // Per beat: the chroma over the beat, and the low band's hit at its start.
  std::vector<tChromaT> chroma(count, tChromaT{});
  std::vector<double> low(count, 0.0);
  const long frames = long(rChroma.size() / cChroma);
  for (size_t i = 0; i < count; ++i) {
    const long from = std::max(0L, std::lround(rBeats[i]));
    const long to = i + 1 < count ? std::lround(rBeats[i + 1])
                                  : std::min(frames, from + std::lround(rBeats[i] - rBeats[i - 1]));
    for (long t = from; t < std::min(to, frames); ++t)
      for (int c = 0; c < cChroma; ++c)
        chroma[i][size_t(c)] += rChroma[size_t(t) * cChroma + size_t(c)];
    low[i] = largestNear(rLow, rBeats[i], 2);
  }
  const double lowMean = std::accumulate(low.begin(), low.end(), 0.0) / double(count);
  // The harmony's change from each beat to the next, and its mean: the scale
  // the changes at bar starts are measured in.
  std::vector<double> changeAt(count, 0.0);
  double beatChange = 0.0;
  for (size_t i = 1; i < count; ++i) {
    changeAt[i] = distance(chroma[i], chroma[i - 1]);
    beatChange += changeAt[i] / double(count - 1);
  }

  // For each metre and phase: how much the harmony changes from bar to bar
  // and right on the bar starts, and how much harder the low band hits on
  // the bar starts than on average.
  struct tFitR {
    int fBeats = 4, fPhase = 0;
    double fScore = -1e9;
  };
  tFitR best;
  std::vector<double> fourScores;
  for (const int perBar : {3, 4, 5}) {
    std::vector<double> scores, harmonies;
    for (int phase = 0; phase < perBar; ++phase) {
      double change = 0.0, hits = 0.0, turns = 0.0;
      int changes = 0, starts = 0;
      tChromaT previous{};
      bool havePrevious = false;
      for (size_t start = size_t(phase); start + size_t(perBar) <= count; start += size_t(perBar)) {
        tChromaT bar{};
        for (size_t i = start; i < start + size_t(perBar); ++i)
          for (int c = 0; c < cChroma; ++c)
            bar[size_t(c)] += chroma[i][size_t(c)];
        if (havePrevious) {
          change += distance(bar, previous);
          ++changes;
        }
        previous = bar;
        havePrevious = true;
        hits += low[start];
        turns += changeAt[start];
        ++starts;
      }
      const double harmony = changes > 0 && beatChange > 0.0 ? change / changes / beatChange : 0.0;
      const double accent = starts > 0 && lowMean > 0.0 ? hits / starts / lowMean : 1.0;
      // The chord that changes right on the bar start, against the beat before.
      const double turn = starts > 0 && beatChange > 0.0 ? turns / starts / beatChange : 0.0;
      scores.push_back(harmony + 0.5 * turn + 0.5 * accent);
      harmonies.push_back(harmony);
    }
    // The metre whose best phase stands out from its others.
    const double mean = std::accumulate(scores.begin(), scores.end(), 0.0) / double(perBar);
    const auto top = std::max_element(scores.begin(), scores.end());
    const double contrast = *top - mean;
    // Four in a bar unless another metre shows clearly: without harmony
    // and accents every metre's contrast is small.
    const double preference = perBar == 4 ? 0.0 : 0.1;
    if (perBar == 4)
      fourScores = harmonies;
    if (contrast - preference > best.fScore) {
      best.fScore = contrast - preference;
      best.fBeats = perBar;
      best.fPhase = int(top - scores.begin());
    }
  }
  // Beats in three with bars of four whose halves change harmony too: bars
  // of two (6/8); a shuffle in four changes chords on its bars only.
  if (bars.fCompound && best.fBeats == 4) {
    const double low = *std::min_element(fourScores.begin(), fourScores.end());
    const double top = fourScores[size_t(best.fPhase)] - low;
    const double half = fourScores[size_t(best.fPhase + 2) % 4] - low;
    if (top > 0.0 && half > 0.25 * top) {
      best.fBeats = 2;
      best.fPhase %= 2;
    }
  }
  bars.fBeatsPerBar = best.fBeats;
  bars.fPhase = best.fPhase;

  // How much each beat stands out as a bar start of that length: the
  // harmony of the bar it starts against the bar before, its chord change,
  // its low band's hit.
  const auto perBar = size_t(bars.fBeatsPerBar);
  std::vector<double> startness(count, 0.0);
  for (size_t i = 0; i < count; ++i) {
    double harmony = 0.0;
    if (i >= perBar && i + perBar <= count && beatChange > 0.0) {
      tChromaT before{}, after{};
      for (size_t k = 0; k < perBar; ++k)
        for (int c = 0; c < cChroma; ++c) {
          before[size_t(c)] += chroma[i - perBar + k][size_t(c)];
          after[size_t(c)] += chroma[i + k][size_t(c)];
        }
      harmony = distance(after, before) / beatChange;
    }
    const double turn = beatChange > 0.0 ? changeAt[i] / beatChange : 0.0;
    const double accent = lowMean > 0.0 ? low[i] / lowMean : 0.0;
    startness[i] = harmony + 0.5 * turn + 0.5 * accent;
  }
  bars.fStarts = decodeBarStarts(startness, bars.fBeatsPerBar, bars.fPhase);
  if (!bars.fStarts.empty())
    bars.fPhase = int(bars.fStarts.front());
  return bars;
}

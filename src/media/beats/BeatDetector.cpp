#include "BeatDetector.h"

#include "media/AudioDecoder.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace {
constexpr double cBassCutoffHz = 150.0;
// How strongly the beat chain holds to the tempo against the onsets (the
// tightness of dynamic-programming beat tracking).
constexpr double cTightness = 400.0;
// The tempo range the beat level is chosen in.
constexpr double cMinBpm = 40.0, cMaxBpm = 240.0;

struct tFreeTempoR {
  void operator()(aubio_tempo_t *rTempo) const { del_aubio_tempo(rTempo); }
};
struct tFreeOnsetR {
  void operator()(aubio_onset_t *rOnset) const { del_aubio_onset(rOnset); }
};
struct tFreeVecR {
  void operator()(fvec_t *rVec) const { del_fvec(rVec); }
};

double median(std::vector<double> rValues) {
  if (rValues.empty())
    return 0.0;
  const auto middle = rValues.begin() + std::ptrdiff_t(rValues.size() / 2);
  std::nth_element(rValues.begin(), middle, rValues.end());
  return *middle;
}

// Feeds aubio's tempo tracker and its spectral-flux onset function hop by
// hop, and keeps per hop the onset function and the energy of the whole
// sound and of its low band (kick and bass). aubio's tracker gives the
// tempo; the beats are then chosen over the whole track at once, on the
// onsets, so that they follow a drifting tempo and start with the music.
class tBeatTrackerC {
public:
  explicit tBeatTrackerC(int rSampleRate) : fRate(rSampleRate) {
    // About 6 ms per hop, a power of two as aubio's phase vocoder wants.
    fHop = 1u << std::max(6, int(std::lround(std::log2(rSampleRate * 0.006))));
    fWindow = 4 * fHop;
    fTempo.reset(new_aubio_tempo("default", fWindow, fHop, uint_t(rSampleRate)));
    fOnset.reset(new_aubio_onset("specflux", fWindow, fHop, uint_t(rSampleRate)));
    fIn.reset(new_fvec(fHop));
    fOut.reset(new_fvec(1));
    if (!fTempo || !fOnset || !fIn || !fOut)
      throw std::runtime_error("the beat tracker cannot run at this sample rate");
    const double rc = 1.0 / (2.0 * std::numbers::pi * cBassCutoffHz);
    fAlpha = 1.0 / (1.0 + rc * rSampleRate);
  }

  void Feed(const float *rSamples, size_t rCount) {
    for (size_t i = 0; i < rCount; ++i) {
      const double sample = rSamples[i];
      fIn->data[fFill++] = float(sample);
      fLow += fAlpha * (sample - fLow);
      fLowEnergy += fLow * fLow;
      fEnergy += sample * sample;
      if (fFill == fHop)
        runHop();
    }
    fFrames += rCount;
  }

  tBeatAnalysisR Finish() {
    if (fFill > 0) {
      std::fill(fIn->data + fFill, fIn->data + fHop, 0.0f);
      runHop();
    }
    tBeatAnalysisR analysis;
    analysis.fDurationMs = int(fFrames * 1000 / uint64_t(fRate));
    makeStrength();
    double period = 0.0;
    const std::vector<long> beats = chooseBeats(period);
    if (beats.empty())
      return analysis;
    for (const long hop : beats)
      analysis.fBeats.push_back(int(std::lround(hopTime(hop) * 1000.0)));
    for (const long hop : beats)
      analysis.fStrength.push_back(rise(fLowCurve, hop));
    // The mean beat over the whole chain: finer than one hop.
    const size_t count = analysis.fBeats.size();
    const double gap =
        count > 1 ? double(analysis.fBeats.back() - analysis.fBeats.front()) / double(count - 1)
                  : 0.0;
    analysis.fBpm = gap > 0.0 ? 60000.0 / gap : 60.0 / (period * hopSeconds());
    analysis.fBarPhase = barPhase(analysis.fStrength);
    return analysis;
  }

private:
  int fRate;
  uint_t fHop = 256, fWindow = 1024;
  std::unique_ptr<aubio_tempo_t, tFreeTempoR> fTempo;
  std::unique_ptr<aubio_onset_t, tFreeOnsetR> fOnset;
  std::unique_ptr<fvec_t, tFreeVecR> fIn, fOut;
  uint_t fFill = 0;
  uint64_t fFrames = 0;
  double fAlpha = 0.0, fLow = 0.0, fLowEnergy = 0.0, fEnergy = 0.0;
  std::vector<double> fAubioBeats; // seconds
  std::vector<double> fFlux;       // onset function per hop
  std::vector<double> fLowCurve;   // low-band energy per hop
  std::vector<double> fCurve;      // energy per hop
  std::vector<double> fStrength;   // the onset function beats are chosen on

  double hopSeconds() const { return double(fHop) / fRate; }
  // The time a hop of the onset function stands for: its spectrum is taken
  // over the window that ends with the hop, and a hit shows first in the
  // hop that takes it into the window's middle (measured: within a few ms
  // on generated tracks).
  double hopTime(long rHop) const {
    return std::max(0.0, (double(rHop) * fHop - 0.5 * fWindow) / fRate);
  }
  long hopAt(double rSeconds) const {
    return std::lround((rSeconds * fRate + 0.5 * fWindow) / fHop);
  }

  void runHop() {
    aubio_tempo_do(fTempo.get(), fIn.get(), fOut.get());
    if (fOut->data[0] != 0.0f) {
      const double at = aubio_tempo_get_last_s(fTempo.get());
      if (at >= 0.0 && (fAubioBeats.empty() || at > fAubioBeats.back()))
        fAubioBeats.push_back(at);
    }
    aubio_onset_do(fOnset.get(), fIn.get(), fOut.get());
    fFlux.push_back(aubio_onset_get_descriptor(fOnset.get()));
    fLowCurve.push_back(fLowEnergy);
    fCurve.push_back(fEnergy);
    fLowEnergy = fEnergy = 0.0;
    fFill = 0;
  }

  // The largest rise of an energy curve within a few hops of the onset
  // function's hop rHop.
  double rise(const std::vector<double> &rCurve, long rHop, long rReach = 3) const {
    // The energy curves run half a window ahead of the onset function.
    const long centre = rHop - long(fWindow / fHop / 2);
    double best = 0.0;
    for (long h = std::max(1L, centre - rReach); h <= centre + rReach && h < long(rCurve.size());
         ++h)
      best = std::max(best, rCurve[size_t(h)] - rCurve[size_t(h - 1)]);
    return best;
  }

  // rValues divided by their standard deviation; empty when they are flat.
  static std::vector<double> scaled(std::vector<double> rValues) {
    if (rValues.empty())
      return {};
    double mean = 0.0;
    for (const double value : rValues)
      mean += value;
    mean /= double(rValues.size());
    double spread = 0.0;
    for (const double value : rValues)
      spread += (value - mean) * (value - mean);
    spread = std::sqrt(spread / double(rValues.size()));
    if (!(spread > 0.0))
      return {};
    for (double &value : rValues)
      value /= spread;
    return rValues;
  }

  // aubio's beat period in hops.
  double aubioPeriod() const {
    std::vector<double> gaps;
    for (size_t i = 1; i < fAubioBeats.size(); ++i)
      gaps.push_back(fAubioBeats[i] - fAubioBeats[i - 1]);
    const double period = median(gaps) / hopSeconds();
    return period > 0.0 ? period : aubio_tempo_get_period(fTempo.get()) / fHop;
  }

  // True when every beat of the chain carries a hit: its weak beats rise
  // at least a third as much as its strong ones. A chain at twice the beat's
  // rate has weak hops between the hits; one at a wrong ratio (3:2) misses
  // every third.
  bool everyBeatHits(const std::vector<long> &rBeats) const {
    if (rBeats.size() < 4)
      return false;
    std::vector<double> strengths;
    for (const long hop : rBeats)
      strengths.push_back(rise(fCurve, hop));
    std::sort(strengths.begin(), strengths.end());
    const double weak = strengths[strengths.size() / 5];
    const double strong = strengths[strengths.size() * 4 / 5];
    return strong > 0.0 && weak >= strong / 3.0;
  }

  // The beats at the level of the music's pulse. aubio's tracker finds the
  // tempo up to a simple ratio (it may lock onto the eighths, or onto every
  // second beat); of the levels around it, the fastest whose every beat
  // carries a hit is the beat.
  std::vector<long> chooseBeats(double &rPeriod) const {
    const double tracked = aubioPeriod();
    if (!(tracked > 0.0))
      return {};
    const auto bpm = [this](double rPeriod) { return 60.0 / (rPeriod * hopSeconds()); };
    std::vector<long> fallback;
    for (const double ratio : {0.5, 2.0 / 3.0, 1.0, 1.5, 2.0}) {
      if (bpm(tracked * ratio) > cMaxBpm || bpm(tracked * ratio) < cMinBpm)
        continue;
      const double period = refinePeriod(tracked * ratio);
      std::vector<long> beats = trackBeats(period);
      // A chain that had to stretch its steps to find hits follows another
      // level than the one asked for.
      const double step =
          beats.size() > 1 ? double(beats.back() - beats.front()) / double(beats.size() - 1) : 0.0;
      if (std::abs(step / period - 1.0) < 0.04 && everyBeatHits(beats)) {
        rPeriod = period;
        return beats;
      }
      if (ratio == 1.0)
        fallback = std::move(beats);
    }
    rPeriod = tracked;
    return fallback;
  }

  // The onset function the beats are chosen on. The spectral flux hears
  // every instrument (and hi-hats loudest, which sit between the beats); the
  // rise of the sound's energy and of its low band hear the kick and the
  // bass that carry the beat.
  void makeStrength() {
    const long count = long(fFlux.size());
    std::vector<double> flux = scaled(fFlux);
    std::vector<double> low(size_t(count), 0.0), full(size_t(count), 0.0);
    for (long h = 0; h < count; ++h) {
      low[size_t(h)] = rise(fLowCurve, h, 0);
      full[size_t(h)] = rise(fCurve, h, 0);
    }
    low = scaled(low);
    full = scaled(full);
    fStrength.clear();
    if (flux.empty() || low.empty() || full.empty())
      return;
    fStrength.resize(size_t(count));
    for (long h = 0; h < count; ++h)
      fStrength[size_t(h)] = 0.5 * flux[size_t(h)] + low[size_t(h)] + full[size_t(h)];
  }

  // The lag within 8 % of rPeriod at which the onset function repeats
  // best: aubio's period is a median of whole hops and drifts with the
  // music, a level derived from it by a ratio more so.
  double refinePeriod(double rPeriod) const {
    const long count = long(fStrength.size());
    const long lowest = std::max(1L, long(std::floor(rPeriod * 0.92)));
    const long highest = long(std::ceil(rPeriod * 1.08));
    double best = -1.0;
    long bestLag = std::lround(rPeriod);
    for (long lag = lowest; lag <= highest && lag < count; ++lag) {
      double sum = 0.0;
      for (long h = lag; h < count; ++h)
        sum += fStrength[size_t(h)] * fStrength[size_t(h - lag)];
      sum /= double(count - lag);
      if (sum > best) {
        best = sum;
        bestLag = lag;
      }
    }
    return double(bestLag);
  }

  // Dynamic-programming beat tracking: the chain of beats that gathers the
  // most onset strength, each step close to the period (a log-Gaussian
  // penalty on its deviation). Beats in the silence before and after the
  // music are left off.
  std::vector<long> trackBeats(double rPeriod) const {
    const long count = long(fFlux.size());
    if (count == 0)
      return {};
    const std::vector<double> &strength = fStrength;
    if (strength.size() != size_t(count))
      return {};

    std::vector<double> score(size_t(count), 0.0);
    std::vector<long> previous(size_t(count), -1);
    const long nearest = std::max(1L, std::lround(rPeriod / 2));
    const long farthest = std::max(nearest + 1, std::lround(rPeriod * 2));
    for (long h = 0; h < count; ++h) {
      double best = 0.0;
      long from = -1;
      for (long p = std::max(0L, h - farthest); p <= h - nearest; ++p) {
        const double deviation = std::log(double(h - p) / rPeriod);
        const double value = score[size_t(p)] - cTightness * deviation * deviation;
        if (from < 0 || value > best) {
          best = value;
          from = p;
        }
      }
      if (from >= 0 && best > 0.0) {
        score[size_t(h)] = strength[size_t(h)] + best;
        previous[size_t(h)] = from;
      } else {
        score[size_t(h)] = strength[size_t(h)];
      }
    }
    // The chain ends at the best-scoring hop of the last period.
    long end = count - 1;
    for (long h = std::max(0L, count - long(std::lround(rPeriod))); h < count; ++h)
      if (score[size_t(h)] > score[size_t(end)])
        end = h;
    std::vector<long> beats;
    for (long h = end; h >= 0; h = previous[size_t(h)])
      beats.push_back(h);
    std::reverse(beats.begin(), beats.end());

    // Beats without any onset near them at either end lie in silence.
    const double quiet = 0.05 * median(std::vector<double>(fFlux.begin(), fFlux.end())) +
                         0.02 * *std::max_element(fFlux.begin(), fFlux.end());
    const auto heard = [&](long rHop) {
      double most = 0.0;
      for (long h = std::max(0L, rHop - 2); h <= std::min(count - 1, rHop + 2); ++h)
        most = std::max(most, fFlux[size_t(h)]);
      return most > quiet;
    };
    while (!beats.empty() && !heard(beats.front()))
      beats.erase(beats.begin());
    while (!beats.empty() && !heard(beats.back()))
      beats.pop_back();
    return beats;
  }

  // The phase (0..3) of every fourth beat whose low band hits hardest.
  static int barPhase(const std::vector<double> &rStrength) {
    double sums[4] = {0, 0, 0, 0};
    int counts[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < rStrength.size(); ++i) {
      sums[i % 4] += rStrength[i];
      ++counts[i % 4];
    }
    int best = 0;
    for (int p = 1; p < 4; ++p)
      if (counts[p] > 0 && sums[p] / counts[p] > sums[best] / std::max(1, counts[best]))
        best = p;
    return best;
  }
};
} // namespace

tBeatAnalysisR DetectBeats(const std::vector<float> &rMono, int rSampleRate) {
  tBeatTrackerC tracker(rSampleRate);
  tracker.Feed(rMono.data(), rMono.size());
  return tracker.Finish();
}

tBeatAnalysisR DetectBeats(const QString &rMusicPath,
                           const std::function<void(double)> &rProgress) {
  tAudioDecoderC decoder(rMusicPath);
  const int64_t declared = decoder.DeclaredFrames();
  std::unique_ptr<tBeatTrackerC> tracker;
  std::vector<float> mono;
  int64_t done = 0;
  tPcmBlockR block;
  while (decoder.Next(block)) {
    if (block.fFrames <= 0 || block.fChannels <= 0)
      continue;
    if (!tracker)
      tracker = std::make_unique<tBeatTrackerC>(block.fSampleRate);
    mono.resize(size_t(block.fFrames));
    const int channels = block.fChannels;
    for (int f = 0; f < block.fFrames; ++f) {
      float sum = 0.0f;
      for (int c = 0; c < channels; ++c) {
        const int i = f * channels + c;
        sum += block.fBitsPerSample == 8
                   ? (float(block.fData[i]) - 128.0f) / 128.0f
                   : float(reinterpret_cast<const int16_t *>(block.fData)[i]) / 32768.0f;
      }
      mono[size_t(f)] = sum / float(channels);
    }
    tracker->Feed(mono.data(), mono.size());
    done += block.fFrames;
    // Called for every block, also of a track of unknown length: the caller
    // may stop here.
    if (rProgress)
      rProgress(declared > 0 ? std::min(1.0, double(done) / double(declared)) : 0.0);
  }
  if (!tracker)
    throw std::runtime_error(
        QString("no sound could be decoded from \"%1\"").arg(rMusicPath).toStdString());
  return tracker->Finish();
}

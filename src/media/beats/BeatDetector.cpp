#include "BeatDetector.h"

#include "BarTracker.h"
#include "BeatViterbi.h"
#include "OnsetFeatures.h"
#include "TempoEstimate.h"

#include "media/AudioDecoder.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <stdexcept>

namespace {
constexpr double cMinBpm = 40.0, cMaxBpm = 240.0;
// How far the tempo may stray from the track's main tempo: enough for a
// step or a ramp of a quarter, not enough to reach another metrical level.
constexpr double cTempoReach = 1.3;
constexpr float cActivationFloor = 0.03f;

double median(std::vector<double> rValues) {
  if (rValues.empty())
    return 0.0;
  const auto middle = rValues.begin() + std::ptrdiff_t(rValues.size() / 2);
  std::nth_element(rValues.begin(), middle, rValues.end());
  return *middle;
}

double quantile(std::vector<float> rValues, double rShare) {
  if (rValues.empty())
    return 0.0;
  const auto at = rValues.begin() + std::ptrdiff_t(double(rValues.size() - 1) * rShare);
  std::nth_element(rValues.begin(), at, rValues.end());
  return *at;
}

// The onsets as a beat activation in 0..1: what stands out from the quarter
// second around it, scaled by the loudest onsets of the four seconds around,
// so that a quiet intro counts as much as the chorus.
std::vector<float> activation(const std::vector<float> &rFlux, const std::vector<float> &rLow) {
  const long count = long(rFlux.size());
  std::vector<float> sum(static_cast<size_t>(count));
  for (long i = 0; i < count; ++i)
    sum[size_t(i)] = rFlux[size_t(i)] + rLow[size_t(i)];
  const long half = 12; // frames
  std::vector<double> prefix(size_t(count) + 1, 0.0);
  for (long i = 0; i < count; ++i)
    prefix[size_t(i) + 1] = prefix[size_t(i)] + sum[size_t(i)];
  std::vector<float> peaks(static_cast<size_t>(count));
  for (long i = 0; i < count; ++i) {
    const long from = std::max(0L, i - half), to = std::min(count, i + half + 1);
    const double mean = (prefix[size_t(to)] - prefix[size_t(from)]) / double(to - from);
    peaks[size_t(i)] = float(std::max(0.0, sum[size_t(i)] - mean));
  }
  const double floor = std::max(1e-6, 0.25 * quantile(peaks, 0.98));
  // The largest peak within two seconds either way (a sliding maximum: the
  // window holds the frames that may still be the largest, largest first).
  const long reach = 200; // frames
  std::vector<float> result(static_cast<size_t>(count));
  std::deque<long> window;
  for (long i = 0, next = 0; i < count; ++i) {
    for (; next < std::min(count, i + reach + 1); ++next) {
      while (!window.empty() && peaks[size_t(window.back())] <= peaks[size_t(next)])
        window.pop_back();
      window.push_back(next);
    }
    while (window.front() < i - reach)
      window.pop_front();
    const double scale = std::max(floor, double(peaks[size_t(window.front())]));
    result[size_t(i)] = float(std::min(1.0, peaks[size_t(i)] / scale));
  }
  // No frame is silent to the model: a beat region a frame off its onset
  // costs little, so the strength of the onsets, not their exact frame,
  // decides the phase.
  for (float &value : result)
    value = cActivationFloor + (1.0f - cActivationFloor) * value;
  return result;
}

// How much the harmony moves per frame: the rise of each pitch class.
std::vector<float> harmonicChange(const std::vector<float> &rChroma) {
  const size_t frames = rChroma.size() / tOnsetFeaturesC::cChroma;
  std::vector<float> result(frames, 0.0f);
  for (size_t t = 1; t < frames; ++t) {
    double rise = 0.0;
    for (size_t c = 0; c < size_t(tOnsetFeaturesC::cChroma); ++c)
      rise += std::max(0.0f, rChroma[t * tOnsetFeaturesC::cChroma + c] -
                                 rChroma[(t - 1) * tOnsetFeaturesC::cChroma + c]);
    result[t] = float(rise);
  }
  return result;
}

// The beat periods (frames) the tracking may use around rPeriod.
std::pair<int, int> tempoRange(double rPeriod, double rRate) {
  return {int(std::floor(std::max(rPeriod / cTempoReach, 60.0 * rRate / cMaxBpm))),
          int(std::ceil(std::min(rPeriod * cTempoReach, 60.0 * rRate / cMinBpm)))};
}

// How the onsets fall around tracked beats, relative to those on the beats:
// on the halves between them, on their thirds, and on the weaker of every
// second beat against the stronger.
struct tSubdivisionR {
  double fHalves = 0.0, fThirds = 0.0, fAlternation = 1.0;
};
tSubdivisionR subdivision(const std::vector<double> &rBeats, const std::vector<float> &rFlux,
                          const std::vector<float> &rLow) {
  const auto near = [&](double rFrame) {
    const long centre = std::lround(rFrame);
    double most = 0.0;
    for (long t = std::max(0L, centre - 2); t <= std::min(long(rFlux.size()) - 1, centre + 2); ++t)
      most = std::max(most, double(rFlux[size_t(t)] + rLow[size_t(t)]));
    return most;
  };
  double on = 0.0, halves = 0.0, thirds = 0.0, sums[2] = {0.0, 0.0};
  for (size_t i = 0; i + 1 < rBeats.size(); ++i) {
    const double at = rBeats[i], length = rBeats[i + 1] - rBeats[i];
    const double hit = near(at);
    on += hit;
    sums[i % 2] += hit;
    halves += near(at + 0.5 * length);
    thirds += 0.5 * (near(at + length / 3.0) + near(at + 2.0 * length / 3.0));
  }
  tSubdivisionR result;
  if (!(on > 0.0))
    return result;
  result.fHalves = halves / on;
  result.fThirds = thirds / on;
  result.fAlternation = std::min(sums[0], sums[1]) / std::max(sums[0], sums[1]);
  return result;
}

QString meterName(const tBarsR &rBars) {
  if (rBars.fCompound && rBars.fBeatsPerBar < 4)
    return QString("%1/8").arg(3 * rBars.fBeatsPerBar);
  return QString("%1/4").arg(rBars.fBeatsPerBar);
}

tBeatAnalysisR analyse(tOnsetFeaturesC &rFeatures) {
  rFeatures.Finish();
  tBeatAnalysisR analysis;
  analysis.fDurationMs = int(rFeatures.Samples() * 1000 / uint64_t(rFeatures.SampleRate()));
  const std::vector<float> &flux = rFeatures.Flux();
  if (flux.size() < 8)
    return analysis;
  const double rate = rFeatures.FrameRate();
  const std::vector<float> active = activation(flux, rFeatures.LowFlux());
  double period =
      EstimateBeatPeriod(flux, rFeatures.LowFlux(), harmonicChange(rFeatures.Chroma()), rate);
  if (!(period > 0.0))
    return analysis;
  std::vector<double> beats =
      TrackBeatPointer(active, tempoRange(period, rate).first, tempoRange(period, rate).second);
  // The metrical level, checked against the onset pattern on the beats
  // found: when the halves between the beats hit as hard as the beats (or
  // nearly, with every beat as strong as the next), the beat is twice as
  // fast; when every second beat is weak and nothing marks the beats'
  // halves more than their thirds, it is half as fast.
  const tSubdivisionR pattern = subdivision(beats, flux, rFeatures.LowFlux());
  double level = 1.0;
  const bool even = pattern.fHalves > 0.8 || (pattern.fHalves > 0.55 && pattern.fAlternation > 0.8);
  if (even && period / 2.0 >= 60.0 * rate / cMaxBpm)
    level = 0.5;
  else if (pattern.fAlternation < 0.6 && pattern.fHalves < std::max(1.3 * pattern.fThirds, 0.05) &&
           period * 2.0 <= 60.0 * rate / cMinBpm)
    level = 2.0;
  if (level != 1.0) {
    period *= level;
    beats =
        TrackBeatPointer(active, tempoRange(period, rate).first, tempoRange(period, rate).second);
  }

  // Beats without any onset near them at either end lie in silence.
  const double quiet = 0.05 * quantile(flux, 0.5) + 0.02 * quantile(flux, 1.0);
  const auto heard = [&](double rFrame) {
    const long centre = std::lround(rFrame);
    for (long t = std::max(0L, centre - 3); t <= std::min(long(flux.size()) - 1, centre + 3); ++t)
      if (flux[size_t(t)] > quiet)
        return true;
    return false;
  };
  const auto firstHeard = std::find_if(beats.begin(), beats.end(), heard);
  beats.erase(beats.begin(), firstHeard);
  while (!beats.empty() && !heard(beats.back()))
    beats.pop_back();
  if (beats.empty())
    return analysis;

  const tBarsR bars = FindBars(beats, flux, rFeatures.LowRise(), rFeatures.Chroma());
  analysis.fBeatsPerBar = bars.fBeatsPerBar;
  analysis.fBarPhase = bars.fPhase;
  analysis.fMeter = meterName(bars);
  std::vector<double> steps;
  for (size_t i = 0; i < beats.size(); ++i) {
    const int ms = int(std::lround(std::max(0.0, rFeatures.FrameTime(beats[i])) * 1000.0));
    // Two beats never share a millisecond.
    if (!analysis.fBeats.empty() && ms <= analysis.fBeats.back())
      continue;
    analysis.fBeats.push_back(ms);
    const long frame = std::lround(beats[i]);
    double strength = 0.0;
    for (long t = std::max(0L, frame - 2); t <= std::min(long(flux.size()) - 1, frame + 2); ++t)
      strength = std::max(strength, double(rFeatures.LowFlux()[size_t(t)]));
    analysis.fStrength.push_back(strength);
    if (std::binary_search(bars.fStarts.begin(), bars.fStarts.end(), i))
      analysis.fDownbeats.push_back(ms);
    if (i > 0)
      steps.push_back(beats[i] - beats[i - 1]);
  }
  const double step = median(steps);
  analysis.fBpm = step > 0.0 ? 60.0 * rate / step : 60.0 * rate / period;
  return analysis;
}
} // namespace

tBeatAnalysisR DetectBeats(const std::vector<float> &rMono, int rSampleRate) {
  tOnsetFeaturesC features(rSampleRate);
  features.Feed(rMono.data(), rMono.size());
  return analyse(features);
}

tBeatAnalysisR DetectBeats(const QString &rMusicPath,
                           const std::function<void(double)> &rProgress) {
  tAudioDecoderC decoder(rMusicPath);
  const int64_t declared = decoder.DeclaredFrames();
  std::unique_ptr<tOnsetFeaturesC> features;
  std::vector<float> mono;
  int64_t done = 0;
  tPcmBlockR block;
  while (decoder.Next(block)) {
    if (block.fFrames <= 0 || block.fChannels <= 0)
      continue;
    if (!features)
      features = std::make_unique<tOnsetFeaturesC>(block.fSampleRate);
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
    features->Feed(mono.data(), mono.size());
    done += block.fFrames;
    // Called for every block, also of a track of unknown length: the caller
    // may stop here.
    if (rProgress)
      rProgress(declared > 0 ? std::min(1.0, double(done) / double(declared)) : 0.0);
  }
  if (!features)
    throw std::runtime_error(
        QString("no sound could be decoded from \"%1\"").arg(rMusicPath).toStdString());
  return analyse(*features);
}

/*
 * Reduces a stream of mono samples to a few values per hop. The constructor sizes hop and window
 * and assigns the FFT bins to bands and pitch classes; Feed fills a ring buffer and runs analyse
 * whenever a hop is complete. Each run appends to every series, so they stay aligned by frame
 * index. Frames are compared with the one before, so samples must arrive in order, with Finish
 * after the last Feed because it pads with zeros.
 */
#include "OnsetFeatures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {
constexpr double cLowestHz = 30.0, cHighestHz = 16000.0;
// Kick and bass: the bands below this.
constexpr double cLowBandHz = 160.0;
constexpr double cChromaLowHz = 55.0, cChromaHighHz = 2000.0;
} // namespace

tOnsetFeaturesC::tOnsetFeaturesC(int rSampleRate) : fRate(rSampleRate) {
  if (rSampleRate < 8000)
    throw std::runtime_error("the beat tracker cannot run at this sample rate");
  // At 44100 Hz the hop is 441 samples and the window 2048, so windows overlap heavily. At 22050
  // Hz the hop rounds from 220.5 to 221, which is why frame times must come from the hop and not
  // from cFramesPerSecond.
  fHop = size_t(std::lround(rSampleRate / cFramesPerSecond));
  // About 46 ms: long enough to tell semitones apart in the bass.
  fWindow = size_t(1) << int(std::lround(std::log2(rSampleRate * 0.046)));
  fFft.reset(new_aubio_fft(uint_t(fWindow)));
  fIn.reset(new_fvec(uint_t(fWindow)));
  fOut.reset(new_fvec(uint_t(fWindow)));
  if (!fFft || !fIn || !fOut)
    throw std::runtime_error("the beat tracker cannot run at this sample rate");
  fRing.assign(fWindow, 0.0f);
  fHann.resize(fWindow);
  for (size_t i = 0; i < fWindow; ++i)
    fHann[i] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(fWindow)));

  // Bands a semitone wide, merged where a semitone is narrower than a bin.
  const size_t bins = fWindow / 2 + 1;
  const double binHz = double(rSampleRate) / double(fWindow);
  fBandOfBin.assign(bins, -1);
  fChromaOfBin.assign(bins, -1);
  int band = -1;
  double bandTop = 0.0;
  for (size_t b = 1; b < bins; ++b) {
    const double hz = double(b) * binHz;
    if (hz < cLowestHz || hz > std::min(cHighestHz, 0.5 * rSampleRate))
      continue;
    if (band < 0 || hz > bandTop) {
      ++band;
      // The second bound ends just short of the next bin, so a low bin keeps a band to itself. At
      // 44100 Hz bins lie 21.5 Hz apart, and a semitone is that wide only from about 362 Hz up.
      bandTop = std::max(hz * std::pow(2.0, 1.0 / 12.0), hz + binHz * 0.999);
      if (hz < cLowBandHz)
        fLowBands = band + 1;
    }
    fBandOfBin[b] = band;
    if (hz >= cChromaLowHz && hz <= cChromaHighHz) {
      // Semitones are numbered with 440 Hz as 69, which gives class 9. The lower limit of 55 Hz is
      // 33, so the remainder is never negative.
      const double semitones = 12.0 * std::log2(hz / 440.0) + 69.0;
      fChromaOfBin[b] = int(std::lround(semitones)) % cChroma;
    }
  }
  fBands = band + 1;
  fPrevious.assign(size_t(fBands), 0.0f);
  fCurrent.assign(size_t(fBands), 0.0f);
  fPreviousLow.assign(size_t(fLowBands), 0.0f);
}

tOnsetFeaturesC::~tOnsetFeaturesC() = default;

// Early frames can have negative times: at 44100 Hz frame 0 stands for (441 - 1024) / 44100, about
// -0.013 s.
double tOnsetFeaturesC::FrameTime(double rFrame) const {
  // A frame analyses the window that ends with its hop; an onset shows in
  // the frame that takes it just past the window's middle.
  return ((rFrame + 1.0) * double(fHop) - 0.5 * double(fWindow)) / fRate;
}

void tOnsetFeaturesC::Feed(const float *rSamples, size_t rCount) {
  for (size_t i = 0; i < rCount; ++i) {
    fRing[fRingAt] = rSamples[i];
    fRingAt = (fRingAt + 1) % fWindow;
    if (++fFill == fHop) {
      analyse();
      fFill = 0;
    }
  }
  fSamples += rCount;
}

void tOnsetFeaturesC::Finish() {
  if (fFill == 0)
    return;
  const std::vector<float> zeros(fHop - fFill, 0.0f);
  // Feed counts the padding too, so the true sample count is put back. The padding completes the
  // hop exactly, so a second Finish does nothing.
  const uint64_t samples = fSamples;
  Feed(zeros.data(), zeros.size());
  fSamples = samples;
}

void tOnsetFeaturesC::analyse() {
  double energy = 0.0;
  for (size_t i = 0; i < fWindow; ++i) {
    // After a write fRingAt points at the oldest sample, so this reads in time order; before the
    // ring has filled, the oldest part is zeros.
    const float sample = fRing[(fRingAt + i) % fWindow];
    fIn->data[i] = sample * fHann[i];
    energy += double(sample) * sample;
  }
  aubio_fft_do_complex(fFft.get(), fIn.get(), fOut.get());
  std::fill(fCurrent.begin(), fCurrent.end(), 0.0f);
  float chroma[cChroma] = {};
  const size_t bins = fWindow / 2 + 1;
  const float *spectrum = fOut->data;
  for (size_t b = 1; b < bins; ++b) {
    const int band = fBandOfBin[b];
    if (band < 0)
      continue;
    const float re = spectrum[b];
    // aubio packs the real parts from the front and the imaginary parts backwards from the end;
    // the middle bin has no imaginary part.
    const float im = b < fWindow / 2 ? spectrum[fWindow - b] : 0.0f;
    const float power = re * re + im * im;
    const float magnitude = std::sqrt(power);
    fCurrent[size_t(band)] += magnitude;
    if (fChromaOfBin[b] >= 0)
      chroma[fChromaOfBin[b]] += power;
  }
  // Must run before the log compression below, and keeps its own previous values because fPrevious
  // holds compressed ones.
  double lowRise = 0.0;
  for (int b = 0; b < fLowBands; ++b) {
    lowRise += std::max(0.0f, fCurrent[size_t(b)] - fPreviousLow[size_t(b)]);
    fPreviousLow[size_t(b)] = fCurrent[size_t(b)];
  }
  fLowRise.push_back(float(lowRise));
  for (float &value : fCurrent)
    value = std::log1p(value);

  double flux = 0.0, low = 0.0;
  if (fHavePrevious) {
    // The loudest of each band's neighbours a frame before: a tone that
    // glides into the next band (vibrato) is no onset.
    for (int b = 0; b < fBands; ++b) {
      float most = fPrevious[size_t(b)];
      if (b > 0)
        most = std::max(most, fPrevious[size_t(b - 1)]);
      if (b + 1 < fBands)
        most = std::max(most, fPrevious[size_t(b + 1)]);
      // If the loudest neighbour was at 2.0, a band going from 1.0 to 1.8 adds nothing and one
      // reaching 2.5 adds 0.5.
      const double rise = std::max(0.0f, fCurrent[size_t(b)] - most);
      flux += rise;
      if (b < fLowBands)
        low += rise;
    }
  }
  // The swap leaves old values in fCurrent, which the next run clears before summing.
  fPrevious.swap(fCurrent);
  fHavePrevious = true;
  fFlux.push_back(float(flux));
  fLowFlux.push_back(float(low));
  fLoudness.push_back(float(std::sqrt(energy / double(fWindow))));
  double total = 0.0;
  for (const float value : chroma)
    total += value;
  for (const float value : chroma)
    fChroma.push_back(total > 0.0 ? float(value / total) : 0.0f);
}

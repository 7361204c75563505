#pragma once
// What the beat tracking listens to, frame by frame (100 frames a second):
// a log-magnitude spectral flux over bands a semitone wide that ignores
// vibrato (each band is compared with the loudest of its neighbours one
// frame before), the same flux over the low bands alone (kick and bass), the
// frame's loudness, and its chroma (energy per pitch class) for harmonic
// change. Fed block by block; only these few values per frame are kept, so a
// long track costs little memory.

#include <aubio/aubio.h>

#include <cstddef>
#include <memory>
#include <vector>

class tOnsetFeaturesC {
public:
  static constexpr int cChroma = 12;
  static constexpr double cFramesPerSecond = 100.0;

  explicit tOnsetFeaturesC(int rSampleRate);
  ~tOnsetFeaturesC();
  tOnsetFeaturesC(const tOnsetFeaturesC &) = delete;
  tOnsetFeaturesC &operator=(const tOnsetFeaturesC &) = delete;

  void Feed(const float *rSamples, size_t rCount);
  // Analyses what is left of the last hop.
  void Finish();

  size_t Frames() const { return fFlux.size(); }
  uint64_t Samples() const { return fSamples; }
  int SampleRate() const { return fRate; }
  // Frames per second: cFramesPerSecond up to the rounding of the hop.
  double FrameRate() const { return double(fRate) / double(fHop); }
  // The time in seconds that frame rFrame's onsets stand for.
  double FrameTime(double rFrame) const;
  const std::vector<float> &Flux() const { return fFlux; }
  const std::vector<float> &LowFlux() const { return fLowFlux; }
  // The rise of the low bands' magnitude, not compressed: how hard the kick
  // and the bass hit, for the accents of the bar.
  const std::vector<float> &LowRise() const { return fLowRise; }
  const std::vector<float> &Loudness() const { return fLoudness; }
  // cChroma values per frame, each frame's summing to 1 (0 in silence).
  const std::vector<float> &Chroma() const { return fChroma; }

private:
  struct tFreeR {
    void operator()(aubio_fft_t *rFft) const { del_aubio_fft(rFft); }
    void operator()(fvec_t *rVec) const { del_fvec(rVec); }
  };

  int fRate;
  size_t fHop, fWindow;
  std::unique_ptr<aubio_fft_t, tFreeR> fFft;
  std::unique_ptr<fvec_t, tFreeR> fIn, fOut;
  std::vector<float> fRing; // the last fWindow samples, oldest first from fRingAt
  size_t fRingAt = 0, fFill = 0;
  uint64_t fSamples = 0;
  std::vector<float> fHann;
  std::vector<int> fBandOfBin;   // -1 outside the bands
  std::vector<int> fChromaOfBin; // -1 outside the chroma range
  int fBands = 0, fLowBands = 0;
  std::vector<float> fPrevious, fCurrent, fPreviousLow;
  bool fHavePrevious = false;
  std::vector<float> fFlux, fLowFlux, fLowRise, fLoudness, fChroma;

  void analyse();
};

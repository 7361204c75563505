#pragma once
// Drum tracks with known beats, for measuring the beat detection: a kick and
// a click on every beat (the bar's first one louder), a snare on the second
// and fourth, a hi-hat between beats, optionally a bass line, steady noise
// and a slow swing of the tempo around its mean.

#include <QString>
#include <cstdint>
#include <vector>

struct tClickTrackR {
  double fBpm = 120.0;
  double fDrift = 0.0;        // peak deviation of the tempo, as a fraction (0.03 = ±3 %)
  double fDriftPeriod = 16.0; // seconds of one swing of the tempo
  bool fNoise = false;
  bool fBass = false;
  double fSeconds = 30.0;
  double fLeadIn = 0.0; // seconds of silence before the first beat
  int fSampleRate = 44100;
  unsigned fSeed = 1;
};

struct tClickTrackSoundR {
  std::vector<int16_t> fSamples; // mono
  std::vector<double> fBeats;    // seconds, the first of each bar at indices 0, 4, 8...
};

tClickTrackSoundR SynthesizeClickTrack(const tClickTrackR &rTrack);
// A mono 16-bit PCM WAV file. Throws std::runtime_error when it cannot be
// written.
void WriteMonoWav(const QString &rPath, const std::vector<int16_t> &rSamples, int rSampleRate);

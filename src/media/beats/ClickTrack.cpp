/*
 * Synthesizes a drum track with known beat times and stores samples as a WAV file. One pass over
 * the samples turns the drifting tempo into beat and off-beat times; the voices are then added
 * into one mix of doubles, which becomes 16-bit only at the end. A single seeded generator feeds
 * the snare, the hi-hat and the steady noise in that order, so moving or adding a draw changes the
 * sound a seed gives.
 */
#include "ClickTrack.h"

#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace {
constexpr double cTwoPi = 2.0 * std::numbers::pi;

// Adds one decaying hit starting at rStart (seconds) into rMix.
template <class F>
void addHit(std::vector<double> &rMix, int rRate, double rStart, double rLength, F rVoice) {
  const auto first = static_cast<size_t>(std::llround(rStart * rRate));
  const auto count = static_cast<size_t>(rLength * rRate);
  // A hit that runs past the end of the mix is cut off there.
  for (size_t i = 0; i < count && first + i < rMix.size(); ++i)
    rMix[first + i] += rVoice(double(i) / rRate);
}
} // namespace

tClickTrackSoundR SynthesizeClickTrack(const tClickTrackR &rTrack) {
  const int rate = rTrack.fSampleRate;
  const auto total = static_cast<size_t>(rTrack.fSeconds * rate);
  std::vector<double> mix(total, 0.0);
  std::mt19937 random(rTrack.fSeed);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);

  // The beat phase grows with the momentary tempo; a beat falls where it
  // passes a whole number.
  tClickTrackSoundR sound;
  std::vector<double> halves; // the off-beats, for the hi-hat and the bass
  double phase = 0.0;
  const auto lead = static_cast<size_t>(rTrack.fLeadIn * rate);
  for (size_t i = lead; i < total; ++i) {
    const double t = double(i) / rate;
    const double bpm =
        rTrack.fBpm * (1.0 + rTrack.fDrift * std::sin(cTwoPi * t / rTrack.fDriftPeriod));
    const double before = phase;
    // At 120 BPM and 44100 Hz each sample adds 120 / 60 / 44100 = 1/22050, so a beat falls every
    // 22050 samples, half a second.
    phase += bpm / 60.0 / rate;
    // The phase starts at 0 and crosses no whole number there, so the first beat is added by the
    // test for the lead-in sample.
    if (i == lead || std::floor(phase) > std::floor(before))
      sound.fBeats.push_back(t);
    // Shifting by a half makes the crossing fall mid-beat: a phase of 0.5 counts as 1.0.
    if (std::floor(phase + 0.5) > std::floor(before + 0.5) && i != lead)
      halves.push_back(t);
  }

  for (size_t k = 0; k < sound.fBeats.size(); ++k) {
    const double at = sound.fBeats[k];
    const double accent = k % 4 == 0 ? 1.0 : 0.75;
    addHit(mix, rate, at, 0.25, [accent](double rT) {
      // A kick: a sine sweeping down from 150 Hz.
      const double f = 50.0 + 100.0 * std::exp(-rT * 30.0);
      return accent * 0.55 * std::sin(cTwoPi * f * rT) * std::exp(-rT * 14.0);
    });
    addHit(mix, rate, at, 0.01,
           [](double rT) { return 0.25 * std::sin(cTwoPi * 1000.0 * rT) * (1.0 - rT / 0.01); });
    if (k % 4 == 1 || k % 4 == 3) {
      // The size is the same truncated product that addHit computes for its count, so n stays
      // inside the burst. Filling it beforehand also draws a full burst when the end of the track
      // cuts the hit short.
      std::vector<double> burst(size_t(0.15 * rate));
      for (double &value : burst)
        value = noise(random);
      size_t n = 0;
      addHit(mix, rate, at, 0.15, [&](double rT) {
        return (0.25 * burst[n++] + 0.15 * std::sin(cTwoPi * 190.0 * rT)) * std::exp(-rT * 25.0);
      });
    }
  }
  for (const double at : halves) {
    double last = 0.0;
    addHit(mix, rate, at, 0.04, [&](double rT) {
      // Differenced noise: a bright, short hi-hat.
      const double value = noise(random);
      const double bright = value - last;
      last = value;
      return 0.08 * bright * std::exp(-rT * 90.0);
    });
  }
  if (rTrack.fBass) {
    // Eighth notes over a four-bar progression, ringing into each other.
    const double roots[] = {55.0, 43.65, 65.41, 49.0};
    for (size_t k = 0; k < sound.fBeats.size(); ++k) {
      // Beats 0 to 3 take 55 Hz, 4 to 7 take 43.65 Hz, and beat 16 starts again at 55 Hz.
      const double root = roots[(k / 4) % 4];
      // The off-beat k follows beat k. The track may end before the last one, and -1.0 then marks
      // it as absent.
      for (const double at : {sound.fBeats[k], k < halves.size() ? halves[k] : -1.0}) {
        if (at < 0)
          continue;
        addHit(mix, rate, at, 0.3, [root](double rT) {
          return 0.3 * std::sin(cTwoPi * root * rT) * std::exp(-rT * 6.0);
        });
      }
    }
  }
  // Drawn last, so turning the noise on leaves the snare and hi-hat of the same seed unchanged.
  if (rTrack.fNoise)
    for (double &value : mix)
      value += 0.12 * noise(random);

  sound.fSamples.resize(total);
  // Overlapping voices can sum past 1.0; clamping before the conversion keeps them within ±32767
  // instead of overflowing int16_t.
  std::transform(mix.begin(), mix.end(), sound.fSamples.begin(), [](double rValue) {
    return static_cast<int16_t>(std::clamp(rValue, -1.0, 1.0) * 32767.0);
  });
  return sound;
}

void WriteMonoWav(const QString &rPath, const std::vector<int16_t> &rSamples, int rSampleRate) {
  const auto dataBytes = static_cast<quint32>(rSamples.size() * sizeof(int16_t));
  QByteArray header(44, 0);
  char *h = header.data();
  std::copy_n("RIFF", 4, h);
  // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36 bytes of header, plus the
  // samples.
  qToLittleEndian<quint32>(36 + dataBytes, h + 4);
  std::copy_n("WAVEfmt ", 8, h + 8);
  qToLittleEndian<quint32>(16, h + 16);
  qToLittleEndian<quint16>(1, h + 20); // PCM
  qToLittleEndian<quint16>(1, h + 22); // mono
  qToLittleEndian<quint32>(rSampleRate, h + 24);
  // Bytes per second, two for each mono sample: 88200 at 44100 Hz.
  qToLittleEndian<quint32>(rSampleRate * 2, h + 28);
  qToLittleEndian<quint16>(2, h + 32);
  qToLittleEndian<quint16>(16, h + 34);
  std::copy_n("data", 4, h + 36);
  qToLittleEndian<quint32>(dataBytes, h + 40);

  // QSaveFile replaces the target only in commit(), so a failed write leaves an existing file as
  // it was. commit() also fails after an earlier write error, which covers the unchecked write()
  // calls.
  QSaveFile file(rPath);
  if (!file.open(QIODevice::WriteOnly))
    throw std::runtime_error(
        QString("cannot write \"%1\": %2").arg(rPath, file.errorString()).toStdString());
  file.write(header);
  QByteArray data(dataBytes, Qt::Uninitialized);
  for (size_t i = 0; i < rSamples.size(); ++i)
    qToLittleEndian<qint16>(rSamples[i], data.data() + 2 * i);
  file.write(data);
  if (!file.commit())
    throw std::runtime_error(
        QString("cannot write \"%1\": %2").arg(rPath, file.errorString()).toStdString());
}

// Beat detection evaluation: drum tracks with known beats (60 to 180 BPM,
// steady and with a ±3 % swing of the tempo, plain, with noise, with a bass
// line, with both) are written as WAV files, detected through the decoder
// like any music, and scored with the beat F-measure at ±70 ms (F: beats
// after the first 5 s, as the usual evaluations count; F(all): every beat).
// Also the detected tempo, the mean error of the matched beats, and the
// closest two photo positions of the default density.
//
// Usage: beat_detection_bench [--seconds N]   (default 30 s per track)

#include "media/beats/BeatDetector.h"
#include "media/beats/BeatScore.h"
#include "media/beats/ClickTrack.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  double seconds = 30.0;
  const QStringList args = app.arguments();
  if (const qsizetype at = args.indexOf("--seconds"); at >= 0 && at + 1 < args.size())
    seconds = args[at + 1].toDouble();
  QTemporaryDir dir;
  if (!dir.isValid())
    return 1;

  std::printf("%-5s %-7s %-10s %6s %7s %8s %9s %11s\n", "BPM", "tempo", "extras", "F", "F(all)",
              "BPM det", "offset", "photo gap");
  double worstSteady = 1.0, worstDrift = 1.0;
  int minGap = -1;
  QElapsedTimer clock;
  clock.start();
  for (const double bpm : {60.0, 90.0, 120.0, 150.0, 180.0})
    for (const double drift : {0.0, 0.03})
      for (const int extras : {0, 1, 2, 3}) {
        tClickTrackR track;
        track.fBpm = bpm;
        track.fDrift = drift;
        track.fNoise = extras & 1;
        track.fBass = extras & 2;
        track.fSeconds = seconds;
        track.fSeed = unsigned(bpm) * 10 + extras;
        const tClickTrackSoundR sound = SynthesizeClickTrack(track);
        const QString path = dir.filePath("track.wav");
        WriteMonoWav(path, sound.fSamples, track.fSampleRate);
        const tBeatAnalysisR analysis = DetectBeats(path);
        std::vector<double> detected;
        for (const int ms : analysis.fBeats)
          detected.push_back(ms / 1000.0);
        const double f = BeatFMeasure(detected, sound.fBeats);
        const double fAll = BeatFMeasure(detected, sound.fBeats, 0.07, 0.0);
        // The mean signed error of the beats within the tolerance.
        double offset = 0.0;
        int near = 0;
        for (const double beat : detected) {
          const auto closest = std::min_element(
              sound.fBeats.begin(), sound.fBeats.end(),
              [beat](double rA, double rB) { return std::abs(rA - beat) < std::abs(rB - beat); });
          if (closest != sound.fBeats.end() && std::abs(*closest - beat) <= 0.07) {
            offset += beat - *closest;
            ++near;
          }
        }
        offset = near > 0 ? 1000.0 * offset / near : 0.0;
        const std::vector<int> photos = PlacePhotoMarkers(analysis, tPhotoDensityR{});
        int gap = -1;
        for (size_t i = 1; i < photos.size(); ++i)
          if (gap < 0 || photos[i] - photos[i - 1] < gap)
            gap = photos[i] - photos[i - 1];
        if (gap >= 0 && (minGap < 0 || gap < minGap))
          minGap = gap;
        (drift > 0 ? worstDrift : worstSteady) = std::min(drift > 0 ? worstDrift : worstSteady, f);
        const char *names[] = {"-", "noise", "bass", "noise+bass"};
        std::printf("%-5.0f %-7s %-10s %6.3f %7.3f %8.1f %6.1f ms %8d ms\n", bpm,
                    drift > 0 ? "drift" : "steady", names[extras], f, fAll, analysis.fBpm, offset,
                    gap);
        std::fflush(stdout);
      }
  std::printf("\nworst F: steady %.3f (aim 0.95), drifting %.3f (aim 0.85); closest photo "
              "positions %d ms (at least %d); %.1f s\n",
              worstSteady, worstDrift, minGap, cMinPhotoSpacingMs, clock.elapsed() / 1000.0);
  return 0;
}

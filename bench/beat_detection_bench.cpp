// Beat detection evaluation: drum tracks with known beats (60 to 180 BPM,
// steady and with a ±3 % swing of the tempo, plain, with noise, with a bass
// line, with both) are written as WAV files, detected through the decoder
// like any music, and scored with the beat F-measure at ±70 ms (F: beats
// after the first 5 s, as the usual evaluations count; F(all): every beat).
// Also the detected tempo, the mean error of the matched beats, and the
// closest two photo positions of the default density.
//
// With --set DIR it measures instead the arrangements that bench/beat_set.py
// renders there (multi-instrument, several styles and metres, tempo steps,
// ramps and rubato; exact beats and downbeats): per track and per category
// the F-measure, CMLt/AMLt continuity, whether the tempo is at the right
// metrical level (within 4 %), the downbeat F-measure (±70 ms), the metre,
// how many beats a tempo step takes to be followed, the median offset of the
// beats, and the CPU time of the detection, decoding included. With --mp3 the
// tracks are encoded as MP3 first, and the beats compared with the WAV's.
//
// Usage: beat_detection_bench [--seconds N]   (default 30 s per track)
//        beat_detection_bench --set DIR [--mp3]
//        beat_detection_bench --file MUSIC   (CPU time and peak memory of one
//                                            file, e.g. a 3- and a 30-minute song)

#include "media/beats/BeatDetector.h"
#include "media/beats/BeatScore.h"
#include "media/beats/ClickTrack.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <sys/resource.h>

namespace {
std::vector<double> seconds(const std::vector<int> &rMs) {
  std::vector<double> result;
  for (const int ms : rMs)
    result.push_back(ms / 1000.0);
  return result;
}

double medianStep(const std::vector<double> &rBeats, double rFrom) {
  std::vector<double> steps;
  for (size_t i = 1; i < rBeats.size(); ++i)
    if (rBeats[i - 1] >= rFrom)
      steps.push_back(rBeats[i] - rBeats[i - 1]);
  if (steps.empty())
    return 0.0;
  std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(steps.size() / 2), steps.end());
  return steps[steps.size() / 2];
}

std::vector<double> downbeatsOf(const tBeatAnalysisR &rAnalysis) {
  return seconds(rAnalysis.fDownbeats);
}
QString meterOf(const tBeatAnalysisR &rAnalysis) {
  return rAnalysis.fMeter;
}

// The reference beats after rStep that it takes until eight in a row are
// matched within 70 ms; -1 when that never happens.
int beatsToFollow(const std::vector<double> &rDetected, const std::vector<double> &rReference,
                  double rStep) {
  const auto first = std::lower_bound(rReference.begin(), rReference.end(), rStep);
  const auto matched = [&](double rBeat) {
    const auto at = std::lower_bound(rDetected.begin(), rDetected.end(), rBeat - 0.07);
    return at != rDetected.end() && *at <= rBeat + 0.07;
  };
  for (auto start = first; start != rReference.end(); ++start) {
    bool run = true;
    for (auto it = start; it != rReference.end() && it < start + 8; ++it)
      run = run && matched(*it);
    if (run)
      return int(start - first);
  }
  return -1;
}

// The median signed error (ms) of the detections within 70 ms of a
// reference beat: how late the beats come.
double medianOffset(const std::vector<double> &rDetected, const std::vector<double> &rReference) {
  std::vector<double> errors;
  for (const double beat : rDetected) {
    const auto after = std::lower_bound(rReference.begin(), rReference.end(), beat);
    double best = 1.0;
    if (after != rReference.end())
      best = *after - beat;
    if (after != rReference.begin() && std::abs(*(after - 1) - beat) < std::abs(best))
      best = *(after - 1) - beat;
    if (std::abs(best) <= 0.07)
      errors.push_back(-1000.0 * best);
  }
  if (errors.empty())
    return 0.0;
  std::nth_element(errors.begin(), errors.begin() + std::ptrdiff_t(errors.size() / 2),
                   errors.end());
  return errors[errors.size() / 2];
}

// The share of rFirst's beats that rSecond has within 10 ms.
double shareWithin10Ms(const std::vector<double> &rFirst, const std::vector<double> &rSecond) {
  if (rFirst.empty())
    return 0.0;
  size_t close = 0;
  for (const double beat : rFirst) {
    const auto at = std::lower_bound(rSecond.begin(), rSecond.end(), beat - 0.010);
    close += at != rSecond.end() && *at <= beat + 0.010;
  }
  return double(close) / double(rFirst.size());
}

struct tScoreR {
  double fF = 0, fCmlt = 0, fAmlt = 0, fDownF = 0, fCpu = 0, fSeconds = 0, fOffset = 0;
  bool fTempoRight = false, fMeterRight = false;
};

int runSet(const QString &rDir, bool rMp3) {
  QFile index(QDir(rDir).filePath("index.tsv"));
  if (!index.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::fprintf(stderr, "no index.tsv in %s (make the set with bench/beat_set.py)\n",
                 qPrintable(rDir));
    return 1;
  }
  QTemporaryDir temp;
  std::map<QString, std::vector<tScoreR>> byCategory;
  std::vector<tScoreR> all;
  std::vector<int> followed;
  int sameLevel = 0;
  double sharesSum = 0.0, sharesMin = 1.0;
  std::printf("%-12s %-5s %6s %6s %6s %7s %7s %6s %-5s %6s %6s %6s%s\n", "track", "metre", "F",
              "CMLt", "AMLt", "BPM ref", "BPM det", "downF", "det", "off ms", "CPU s", "step",
              rMp3 ? "  WAV level, <=10 ms" : "");
  QTextStream lines(&index);
  while (!lines.atEnd()) {
    const QStringList row = lines.readLine().split('\t');
    if (row.size() < 3)
      continue;
    const QString name = row[0], category = row[1], metre = row[2];
    std::vector<double> beats, downbeats, steps;
    QFile truth(QDir(rDir).filePath(name + ".beats"));
    if (!truth.open(QIODevice::ReadOnly | QIODevice::Text))
      return 1;
    QTextStream beatLines(&truth);
    while (!beatLines.atEnd()) {
      const QStringList fields = beatLines.readLine().split(' ');
      if (fields.size() < 2)
        continue;
      beats.push_back(fields[0].toDouble());
      if (fields[1].toInt() == 1)
        downbeats.push_back(fields[0].toDouble());
    }
    if (row.size() > 3)
      for (const QString &step : row[3].split(',', Qt::SkipEmptyParts))
        steps.push_back(step.toDouble());
    const QString wav = QDir(rDir).filePath(name + ".wav");
    QString path = wav;
    if (rMp3) {
      const QString mp3 = temp.filePath(name + ".mp3");
      QProcess::execute("ffmpeg", {"-v", "error", "-y", "-i", path, "-b:a", "160k", mp3});
      path = mp3;
    }
    const std::clock_t start = std::clock();
    const tBeatAnalysisR analysis = DetectBeats(path);
    tScoreR score;
    score.fCpu = double(std::clock() - start) / CLOCKS_PER_SEC;
    score.fSeconds = analysis.fDurationMs / 1000.0;
    const std::vector<double> detected = seconds(analysis.fBeats);
    score.fF = BeatFMeasure(detected, beats);
    const tBeatContinuityR continuity = BeatContinuity(detected, beats);
    score.fCmlt = continuity.fCmlt;
    score.fAmlt = continuity.fAmlt;
    const double refStep = medianStep(beats, 5.0), detStep = medianStep(detected, 5.0);
    score.fTempoRight = detStep > 0 && std::abs(refStep / detStep - 1.0) <= 0.04;
    score.fDownF = BeatFMeasure(downbeatsOf(analysis), downbeats);
    const QString meter = meterOf(analysis);
    score.fMeterRight = meter == metre;
    score.fOffset = medianOffset(detected, beats);
    QString stepText;
    for (const double step : steps) {
      const int needed = beatsToFollow(detected, beats, step);
      followed.push_back(needed);
      stepText += QString::number(needed) + " ";
    }
    QString agreement;
    if (rMp3) {
      // The same piece as WAV: the same tempo level, the same beats.
      const std::vector<double> fromWav = seconds(DetectBeats(wav).fBeats);
      const double wavStep = medianStep(fromWav, 5.0);
      const bool same = wavStep > 0 && detStep > 0 && std::abs(wavStep / detStep - 1.0) <= 0.04;
      const double share = shareWithin10Ms(fromWav, detected);
      sameLevel += same;
      sharesSum += share;
      sharesMin = std::min(sharesMin, share);
      agreement = QString("  %1 %2").arg(same ? "same" : "OTHER").arg(share, 0, 'f', 3);
    }
    std::printf("%-12s %-5s %6.3f %6.3f %6.3f %7.1f %7.1f %6.3f %-5s %6.1f %6.2f %6s%s\n",
                qPrintable(name), qPrintable(metre), score.fF, score.fCmlt, score.fAmlt,
                60.0 / refStep, detStep > 0 ? 60.0 / detStep : 0.0, score.fDownF, qPrintable(meter),
                score.fOffset, score.fCpu, qPrintable(stepText), qPrintable(agreement));
    std::fflush(stdout);
    byCategory[category].push_back(score);
    all.push_back(score);
  }
  const auto summary = [](const char *rName, const std::vector<tScoreR> &rScores) {
    tScoreR mean;
    int tempo = 0, meter = 0;
    for (const tScoreR &s : rScores) {
      mean.fF += s.fF;
      mean.fCmlt += s.fCmlt;
      mean.fAmlt += s.fAmlt;
      mean.fDownF += s.fDownF;
      mean.fCpu += s.fCpu;
      mean.fSeconds += s.fSeconds;
      mean.fOffset += s.fOffset;
      tempo += s.fTempoRight;
      meter += s.fMeterRight;
    }
    const double n = std::max<size_t>(1, rScores.size());
    std::printf("%-10s %3zu %6.3f %6.3f %6.3f %5d/%-3zu %6.3f %5d/%-3zu %6.1f %7.2f %7.2f\n", rName,
                rScores.size(), mean.fF / n, mean.fCmlt / n, mean.fAmlt / n, tempo, rScores.size(),
                mean.fDownF / n, meter, rScores.size(), mean.fOffset / n, mean.fCpu / n,
                mean.fSeconds > 0 ? 180.0 * mean.fCpu / mean.fSeconds : 0.0);
  };
  std::printf("\n%-10s %3s %6s %6s %6s %9s %6s %9s %6s %7s %7s\n", "category", "n", "F", "CMLt",
              "AMLt", "tempo ok", "downF", "metre ok", "off ms", "CPU s", "CPU/3min");
  for (const auto &[category, scores] : byCategory)
    summary(qPrintable(category), scores);
  summary("all", all);
  std::vector<tScoreR> fourFour, threeFour;
  for (const auto &[category, scores] : byCategory)
    for (const tScoreR &s : scores)
      if (category == "waltz")
        threeFour.push_back(s);
      else if (category != "compound" && category != "five")
        fourFour.push_back(s);
  summary("4/4", fourFour);
  summary("3/4", threeFour);
  int within = 0;
  for (const int needed : followed)
    within += needed >= 0 && needed <= 4;
  std::printf("\ntempo steps followed within 4 beats: %d/%zu\n", within, followed.size());
  if (rMp3)
    std::printf("MP3 against WAV: the same tempo level on %d/%zu, beats within 10 ms: mean %.3f, "
                "worst track %.3f\n",
                sameLevel, all.size(), sharesSum / double(std::max<size_t>(1, all.size())),
                sharesMin);
  return 0;
}
} // namespace

static int runFile(const QString &rPath) {
  const std::clock_t start = std::clock();
  const tBeatAnalysisR analysis = DetectBeats(rPath);
  const double cpu = double(std::clock() - start) / CLOCKS_PER_SEC;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%s: %.1f min, %.1f BPM, %s, %zu beats, %zu bar starts; CPU %.2f s (%.2f s per 3 "
              "minutes), peak memory %.1f MB\n",
              qPrintable(rPath), analysis.fDurationMs / 60000.0, analysis.fBpm,
              qPrintable(analysis.fMeter), analysis.fBeats.size(), analysis.fDownbeats.size(), cpu,
              analysis.fDurationMs > 0 ? cpu * 180000.0 / analysis.fDurationMs : 0.0,
              usage.ru_maxrss / 1024.0);
  return 0;
}

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  double seconds = 30.0;
  const QStringList args = app.arguments();
  if (const qsizetype at = args.indexOf("--file"); at >= 0 && at + 1 < args.size())
    return runFile(args[at + 1]);
  if (const qsizetype at = args.indexOf("--set"); at >= 0 && at + 1 < args.size())
    return runSet(args[at + 1], args.contains("--mp3"));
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

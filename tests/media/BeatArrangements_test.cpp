// Beat detection on music closer to songs than click tracks: one generated
// arrangement per kind (bench/beat_set.py renders them with FluidSynth and a
// General MIDI sound font, with their exact beats and bar starts), checked
// at thresholds below the benchmark's aims; photo positions on the bar
// starts; the same piece as WAV and as MP3.

#include "media/beats/BeatDetector.h"
#include "media/beats/BeatScore.h"
#include "support/MediaTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {
constexpr double cSeconds = 24.0;

struct tTruthR {
  std::vector<double> fBeats, fDownbeats;
  QString fMeter;
  std::vector<double> fSteps;
};

std::vector<double> seconds(const std::vector<int> &rMs) {
  std::vector<double> result;
  for (const int ms : rMs)
    result.push_back(ms / 1000.0);
  return result;
}

double nearestDistance(const std::vector<double> &rTimes, double rAt) {
  double best = 1e9;
  for (const double time : rTimes)
    best = std::min(best, std::abs(time - rAt));
  return best;
}

double medianStep(const std::vector<double> &rBeats) {
  std::vector<double> steps;
  for (size_t i = 1; i < rBeats.size(); ++i)
    steps.push_back(rBeats[i] - rBeats[i - 1]);
  if (steps.empty())
    return 0.0;
  std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(steps.size() / 2), steps.end());
  return steps[steps.size() / 2];
}

// One track of each kind, rendered when a test first asks for it (each in a
// folder of its own, as the generator writes an index per run).
class BeatArrangements : public testing::Test {
protected:
  static void SetUpTestSuite() { sDir = new QTemporaryDir; }
  static void TearDownTestSuite() {
    delete sDir;
    sDir = nullptr;
  }
  void SetUp() override { EnsureApp(); }

  static QString folder(const QString &rName) {
    const QString path = sDir->filePath(rName);
    if (QFileInfo::exists(path + "/index.tsv"))
      return path;
    QProcess generator;
    generator.start("python3",
                    {QStringLiteral(VANTOREL_SOURCE_DIR "/bench/beat_set.py"), path, "--categories",
                     rName, "--per-category", "1", "--seconds", QString::number(cSeconds)});
    const bool made = generator.waitForFinished(120000) &&
                      generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0;
    EXPECT_TRUE(made) << "bench/beat_set.py failed (scripts/setup installs fluidsynth and "
                         "fluid-soundfont-gm): "
                      << generator.readAllStandardError().toStdString();
    return path;
  }
  static QString wav(const QString &rName) { return folder(rName) + "/" + rName + "-01.wav"; }
  static tTruthR truth(const QString &rName) {
    tTruthR truth;
    QFile beats(folder(rName) + "/" + rName + "-01.beats");
    EXPECT_TRUE(beats.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream lines(&beats);
    while (!lines.atEnd()) {
      const QStringList fields = lines.readLine().split(' ');
      if (fields.size() < 2)
        continue;
      truth.fBeats.push_back(fields[0].toDouble());
      if (fields[1] == "1")
        truth.fDownbeats.push_back(fields[0].toDouble());
    }
    QFile index(folder(rName) + "/index.tsv");
    EXPECT_TRUE(index.open(QIODevice::ReadOnly | QIODevice::Text));
    for (const QByteArray &line : index.readAll().split('\n')) {
      const QList<QByteArray> row = line.split('\t');
      if (row.size() >= 3 && row[0] == (rName + "-01").toUtf8()) {
        truth.fMeter = QString::fromUtf8(row[2]);
        if (row.size() > 3)
          for (const QByteArray &step : row[3].split(','))
            if (!step.isEmpty())
              truth.fSteps.push_back(step.toDouble());
      }
    }
    return truth;
  }

  static QTemporaryDir *sDir;
};
QTemporaryDir *BeatArrangements::sDir = nullptr;
} // namespace

TEST_F(BeatArrangements, FindBeatsTempoMetreAndBarsOfEachKind) {
  // The benchmark aims at F 0.85 overall and 0.75 per kind, downbeat F 0.7
  // (4/4) and 0.6 (3/4); these are below, for one short track each.
  const struct {
    const char *fName;
    double fMinF, fMinDownbeatF;
    bool fEitherLevel; // half-time drums under eighths: twice the tempo is heard too
  } cases[] = {
      {"pop", 0.8, 0.6, false},     {"rock", 0.8, 0.6, false},  {"ballad", 0.6, 0.5, true},
      {"fast", 0.8, 0.6, false},    {"dance", 0.8, 0.6, false}, {"shuffle", 0.8, 0.6, false},
      {"nodrums", 0.7, 0.5, false}, {"waltz", 0.8, 0.5, false}, {"compound", 0.8, 0.5, false},
      {"five", 0.8, 0.5, false},    {"step", 0.7, 0.5, false},  {"ramp", 0.7, 0.5, false},
      {"rubato", 0.65, 0.4, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    const tTruthR reference = truth(c.fName);
    ASSERT_FALSE(reference.fBeats.empty());
    const tBeatAnalysisR analysis = DetectBeats(wav(c.fName));
    const std::vector<double> beats = seconds(analysis.fBeats);
    const tBeatContinuityR continuity = BeatContinuity(beats, reference.fBeats);
    EXPECT_GE(continuity.fAmlt, 0.8);
    const double ratio = medianStep(reference.fBeats) / medianStep(beats);
    if (c.fEitherLevel && std::abs(ratio - 2.0) < 0.08)
      continue;
    EXPECT_NEAR(ratio, 1.0, 0.04) << analysis.fBpm << " BPM";
    EXPECT_GE(BeatFMeasure(beats, reference.fBeats), c.fMinF);
    EXPECT_EQ(analysis.fMeter, reference.fMeter);
    EXPECT_GE(BeatFMeasure(seconds(analysis.fDownbeats), reference.fDownbeats), c.fMinDownbeatF);
    // The bar starts are beats, a metre's length apart.
    for (size_t i = 0; i < analysis.fDownbeats.size(); ++i) {
      EXPECT_TRUE(std::binary_search(analysis.fBeats.begin(), analysis.fBeats.end(),
                                     analysis.fDownbeats[i]));
      if (i > 0) {
        const auto at = [&](int rMs) {
          return std::lower_bound(analysis.fBeats.begin(), analysis.fBeats.end(), rMs) -
                 analysis.fBeats.begin();
        };
        EXPECT_EQ(at(analysis.fDownbeats[i]) - at(analysis.fDownbeats[i - 1]),
                  analysis.fBeatsPerBar);
      }
    }
  }
}

TEST_F(BeatArrangements, PhotoPositionsFallOnBarStarts) {
  for (const char *name : {"pop", "waltz"}) {
    const tTruthR reference = truth(name);
    const tBeatAnalysisR analysis = DetectBeats(wav(name));
    for (const char *density : {"bar", "2bars", "4s", "3s"}) {
      SCOPED_TRACE(testing::Message() << name << ", " << density);
      const std::vector<int> positions =
          PlacePhotoMarkers(analysis, *tPhotoDensityR::Parse(density));
      ASSERT_GE(positions.size(), 4u);
      int onBars = 0;
      for (size_t i = 0; i < positions.size(); ++i) {
        onBars += nearestDistance(reference.fDownbeats, positions[i] / 1000.0) <= 0.07;
        if (i > 0)
          EXPECT_GE(positions[i] - positions[i - 1], cMinPhotoSpacingMs);
      }
      // A position in the quiet intro may miss its bar; the others may not.
      EXPECT_GE(onBars, int(positions.size()) - 1);
    }
  }
}

TEST_F(BeatArrangements, PhotoPositionsFollowATempoStep) {
  const tTruthR reference = truth("step");
  ASSERT_EQ(reference.fSteps.size(), 1u);
  const double step = reference.fSteps.front();
  const tBeatAnalysisR analysis = DetectBeats(wav("step"));
  const std::vector<int> positions = PlacePhotoMarkers(analysis, *tPhotoDensityR::Parse("bar"));
  // Past the step's first bar, every position is on a true bar start, and
  // the positions are the new tempo's bars apart (two where a bar is
  // shorter than the photo spacing).
  const double newBar =
      reference.fDownbeats.back() - reference.fDownbeats[reference.fDownbeats.size() - 2];
  const double gap = newBar * std::ceil(cMinPhotoSpacingMs / 1000.0 / newBar - 1e-6);
  int after = 0;
  for (size_t i = 0; i < positions.size(); ++i) {
    const double at = positions[i] / 1000.0;
    if (at < step + newBar)
      continue;
    ++after;
    EXPECT_LE(nearestDistance(reference.fDownbeats, at), 0.07) << positions[i];
    if (i > 0 && positions[i - 1] / 1000.0 > step)
      EXPECT_NEAR((positions[i] - positions[i - 1]) / 1000.0, gap, 0.07) << positions[i];
  }
  EXPECT_GE(after, 3);
}

TEST_F(BeatArrangements, WavAndMp3GiveTheSameBeats) {
  for (const char *name : {"pop", "nodrums", "waltz", "rubato"}) {
    SCOPED_TRACE(name);
    const QString mp3 = folder(name) + "/" + name + ".mp3";
    RunFfmpeg({"-i", wav(name), "-b:a", "160k", mp3});
    const tBeatAnalysisR fromWav = DetectBeats(wav(name));
    const tBeatAnalysisR fromMp3 = DetectBeats(mp3);
    ASSERT_GT(fromWav.fBpm, 0.0);
    EXPECT_NEAR(fromMp3.fBpm / fromWav.fBpm, 1.0, 0.04);
    EXPECT_EQ(fromMp3.fMeter, fromWav.fMeter);
    const std::vector<double> mp3Beats = seconds(fromMp3.fBeats);
    size_t close = 0;
    for (const int ms : fromWav.fBeats)
      close += nearestDistance(mp3Beats, ms / 1000.0) <= 0.010;
    // Every beat but one at either end, where the music starts or fades.
    EXPECT_GE(close + 2, fromWav.fBeats.size());
    EXPECT_NEAR(double(fromMp3.fBeats.size()), double(fromWav.fBeats.size()), 2.0);
  }
}

TEST_F(BeatArrangements, BarStartsChangePhaseWhereABeatIsMissing) {
  // The pop track with one beat cut out after its sixth bar start: that bar
  // has three beats, and the later bar starts come a beat earlier.
  const tTruthR reference = truth("pop");
  ASSERT_GE(reference.fDownbeats.size(), 9u);
  const double cut = reference.fDownbeats[6];
  const double beat = reference.fBeats[1] - reference.fBeats[0];
  const QString spliced = folder("pop") + "/spliced.wav";
  RunFfmpeg({"-i", wav("pop"), "-filter_complex",
             QString("[0]atrim=end=%1[a];[0]atrim=start=%2,asetpts=PTS-STARTPTS[b];"
                     "[a][b]concat=n=2:v=0:a=1")
                 .arg(cut, 0, 'f', 6)
                 .arg(cut + beat, 0, 'f', 6),
             spliced});
  std::vector<double> downbeats;
  for (const double at : reference.fDownbeats)
    if (at < cut)
      downbeats.push_back(at);
    else if (at > cut)
      downbeats.push_back(at - beat);
  const tBeatAnalysisR analysis = DetectBeats(spliced);
  EXPECT_EQ(analysis.fMeter, "4/4");
  // Bar starts right on both sides of the cut (one fixed phase would get
  // one side wrong).
  EXPECT_GE(BeatFMeasure(seconds(analysis.fDownbeats), downbeats, 0.07, 2.0), 0.8);
  int after = 0;
  for (const int ms : analysis.fDownbeats)
    if (ms / 1000.0 > cut + 3 * beat) {
      ++after;
      EXPECT_LE(nearestDistance(downbeats, ms / 1000.0), 0.07) << ms;
    }
  EXPECT_GE(after, 3);
}

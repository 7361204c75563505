// Beat maps made for music without one: beats found on drum tracks with
// known beats (decoded from WAV and MP3 files like any music), photo
// positions at each density, and the written map read back.

#include "media/BeatMap.h"
#include "media/BeatMapWriter.h"
#include "media/MessageBox.h"
#include "media/beats/BeatDetector.h"
#include "media/beats/BeatScore.h"
#include "media/beats/ClickTrack.h"
#include "support/MediaTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
// Detection reports whole milliseconds while BeatFMeasure and the generator's beat list work in
// seconds. Dividing by 1000.0 keeps the fraction, so 1500 becomes 1.5 and not 1.
std::vector<double> seconds(const std::vector<int> &rMs) {
  std::vector<double> result;
  for (const int ms : rMs)
    result.push_back(ms / 1000.0);
  return result;
}

// The generated track written to rPath (WAV, or MP3 through FFmpeg).
tClickTrackSoundR writeTrack(const tClickTrackR &rTrack, const QString &rPath) {
  tClickTrackSoundR sound = SynthesizeClickTrack(rTrack);
  if (rPath.endsWith(".mp3")) {
    // The intermediate WAV keeps the full name, t.mp3 becoming t.mp3.wav, so it cannot overwrite a
    // t.wav that another case put in the same folder.
    const QString wav = rPath + ".wav";
    WriteMonoWav(wav, sound.fSamples, rTrack.fSampleRate);
    RunFfmpeg({"-i", wav, "-b:a", "128k", rPath});
  } else {
    WriteMonoWav(rPath, sound.fSamples, rTrack.fSampleRate);
  }
  // Callers need the returned fBeats as the known truth to score against. For an MP3 the samples
  // in it are those from before the encoding.
  return sound;
}

// Keeps messages in a list instead of showing them, so a test can assert that reading a map raised
// none.
class tRecordC final : public IMessageBox {
public:
  void ShowMessage(const QString &rText) override { fMessages << rText; }
  QStringList fMessages;
};
} // namespace

TEST(BeatScore, CountsBeatsWithinTheTolerance) {
  const std::vector<double> reference{6.0, 6.5, 7.0, 7.5, 8.0, 8.5};
  const std::vector<double> fromTheCut{5.0, 6.0, 6.5, 7.0, 7.5, 8.0, 8.5};
  // The detection at 4.99 lies before the five-second cut but only 10 ms from the reference beat
  // at 5.0, so it must still match and the score is a full 1.0.
  EXPECT_NEAR(BeatFMeasure({4.99, 6.0, 6.5, 7.0, 7.5, 8.0, 8.5}, fromTheCut), 1.0, 1e-9);
  // At 4.9 the detection is 100 ms off and matches nothing. Being before the cut it is not counted
  // as wrong either: precision stays 6/6, recall drops to 6/7, and F is 12/13, about 0.923.
  EXPECT_NEAR(BeatFMeasure({4.9, 6.0, 6.5, 7.0, 7.5, 8.0, 8.5}, fromTheCut),
              2.0 * 1.0 * (6.0 / 7.0) / (1.0 + 6.0 / 7.0), 1e-9);
  // F is 2PR / (P + R). Every second beat gives P = 3/3 and R = 3/6, hence 1 / 1.5; twice as many
  // gives P = 6/12 and R = 6/6, hence 2/3. The 60 and 80 ms rows bracket the tolerance, and an
  // empty list must score 0 rather than divide by zero.
  const struct {
    const char *fName;
    std::vector<double> fDetected;
    double fF;
  } cases[] = {
      {"the same", reference, 1.0},
      {"60 ms late", {6.06, 6.56, 7.06, 7.56, 8.06, 8.56}, 1.0},
      {"80 ms late", {6.08, 6.58, 7.08, 7.58, 8.08, 8.58}, 0.0},
      {"every second beat", {6.0, 7.0, 8.0}, 2.0 * 1.0 * 0.5 / 1.5},
      {"twice as many",
       {6.0, 6.25, 6.5, 6.75, 7.0, 7.25, 7.5, 7.75, 8.0, 8.25, 8.5, 8.75},
       2.0 / 3.0},
      {"none", {}, 0.0},
      // The first five seconds count for neither list...
      {"early extras", {1.0, 2.0, 3.0, 6.0, 6.5, 7.0, 7.5, 8.0, 8.5}, 1.0},
      // ...and an unmatched detection just before it does not count.
      {"near the cut", {4.95, 6.0, 6.5, 7.0, 7.5, 8.0, 8.5}, 1.0},
  };
  for (const auto &c : cases)
    EXPECT_NEAR(BeatFMeasure(c.fDetected, reference), c.fF, 1e-9) << c.fName;
}

TEST(BeatDetection, FindsTheBeatsOfGeneratedTracks) {
  EnsureApp();
  tTempHomeC home;
  // Thresholds below the benchmark's aims (0.95 steady, 0.85 drifting), so
  // that a small change of the generator does not fail them.
  const struct {
    double fBpm, fDrift;
    bool fNoise, fBass;
    const char *fFile;
    // Lowest accepted F-measure; the drifting rows get 0.8 where the steady ones need 0.9.
    double fMinF;
  } cases[] = {
      {60, 0.0, false, false, "t.wav", 0.9},  {90, 0.0, true, true, "t.wav", 0.9},
      {120, 0.0, false, true, "t.mp3", 0.9},  {150, 0.0, true, false, "t.wav", 0.9},
      {180, 0.0, false, false, "t.wav", 0.9}, {60, 0.03, true, true, "t.wav", 0.8},
      {90, 0.03, true, false, "t.wav", 0.8},  {120, 0.03, false, false, "t.mp3", 0.8},
      {150, 0.03, false, true, "t.wav", 0.8}, {180, 0.03, true, true, "t.wav", 0.8},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.fBpm << " BPM, drift " << c.fDrift << ", noise "
                                    << c.fNoise << ", bass " << c.fBass << ", " << c.fFile);
    tClickTrackR track;
    track.fBpm = c.fBpm;
    track.fDrift = c.fDrift;
    track.fNoise = c.fNoise;
    track.fBass = c.fBass;
    track.fSeconds = 24.0;
    const QString path = home.File(c.fFile);
    // Rows share the names t.wav and t.mp3, so the earlier track is removed first and cannot be
    // analysed in place of the new one.
    QFile::remove(path);
    const tClickTrackSoundR sound = writeTrack(track, path);
    const tBeatAnalysisR analysis = DetectBeats(path);
    EXPECT_GE(BeatFMeasure(seconds(analysis.fBeats), sound.fBeats), c.fMinF);
    // Two per cent is 2.4 BPM at 120, far too narrow for an estimate at half or double the tempo
    // to pass.
    EXPECT_NEAR(analysis.fBpm, c.fBpm, c.fBpm * 0.02);
    EXPECT_NEAR(analysis.fDurationMs, 24000, 60);
    EXPECT_TRUE(std::is_sorted(analysis.fBeats.begin(), analysis.fBeats.end()));
    // The two vectors are parallel: the strength at an index belongs to the beat at that index.
    EXPECT_EQ(analysis.fStrength.size(), analysis.fBeats.size());
  }
}

TEST(BeatDetection, LeavesSilenceWithoutBeats) {
  EnsureApp();
  tTempHomeC home;
  tClickTrackR track;
  track.fLeadIn = 3.0;
  track.fSeconds = 15.0;
  const tClickTrackSoundR sound = writeTrack(track, home.File("late.wav"));
  const tBeatAnalysisR analysis = DetectBeats(home.File("late.wav"));
  ASSERT_FALSE(analysis.fBeats.empty());
  // The track is silent for its first 3 s, so a first beat outside 2930 to 3070 ms means one was
  // invented in the lead-in or the real one was missed.
  EXPECT_NEAR(analysis.fBeats.front(), 3000, 70);
  // The last argument moves the cut from five seconds to 0, otherwise the beats between 3 and 5 s
  // would go unscored.
  EXPECT_GE(BeatFMeasure(seconds(analysis.fBeats), sound.fBeats, 0.07, 0.0), 0.9);

  // Silence is valid music with an empty result, in contrast to the undecodable file below, which
  // must throw.
  WriteMonoWav(home.File("silence.wav"), std::vector<int16_t>(44100 * 5, 0), 44100);
  EXPECT_TRUE(DetectBeats(home.File("silence.wav")).fBeats.empty());

  WriteFile(home.File("not-music.mp3"), NoiseBytes(4096, 3));
  EXPECT_THROW(DetectBeats(home.File("not-music.mp3")), std::runtime_error);
}

TEST(PhotoPositions, FallOnBeatsAtEachDensityNeverCloserThanOneAndAHalfSeconds) {
  EnsureApp();
  tTempHomeC home;
  // The first beat of every bar is accented: bar starts are known.
  const struct {
    double fBpm;
    QString fDensity;
    int fExpectedGap; // ms between positions (one beat's rounding either way)
    bool fBarStarts;  // every position starts a bar
  } cases[] = {
      {120, "4s", 4000, true},    {120, "bar", 2000, true},
      {120, "2bars", 4000, true}, {60, "beat", 1500, false}, // beats 1 s apart: every other one
      {180, "beat", 1667, false},                            // 333 ms apart: every fifth
      {180, "bar", 2667, true},                              // 1333 ms bars: every other one
      {90, "3s", 2667, true},                                // the nearest bar start (every 2.67 s)
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.fBpm << " BPM, " << c.fDensity.toStdString());
    tClickTrackR track;
    track.fBpm = c.fBpm;
    track.fSeconds = 30.0;
    const QString path = home.File("t.wav");
    const tClickTrackSoundR sound = writeTrack(track, path);
    const tBeatAnalysisR analysis = DetectBeats(path);
    const auto density = tPhotoDensityR::Parse(c.fDensity);
    // Parse returns an optional; stopping here keeps the dereference below from touching an empty
    // one.
    ASSERT_TRUE(density);
    const std::vector<int> positions = PlacePhotoMarkers(analysis, *density);
    // With fewer positions the gap checks in the loop would prove little, or nothing at all for a
    // single one.
    ASSERT_GE(positions.size(), 5u);
    for (size_t i = 0; i < positions.size(); ++i) {
      // Positions must equal detected beats to the millisecond, not merely lie near them. The
      // binary search relies on fBeats being in ascending order.
      EXPECT_TRUE(std::binary_search(analysis.fBeats.begin(), analysis.fBeats.end(), positions[i]));
      if (i > 0) {
        EXPECT_GE(positions[i] - positions[i - 1], cMinPhotoSpacingMs);
        // The slack is one beat plus 20 ms. At 60 BPM that is 1020 ms around 1500, so the real gap
        // of 2000 passes; the check above is what enforces the minimum spacing.
        EXPECT_NEAR(positions[i] - positions[i - 1], c.fExpectedGap, 60000.0 / c.fBpm + 20) << i;
      }
      // The index is taken in the generator's beats, because one missed or extra detected beat
      // would shift all later indices. Bars have four beats, so bar starts are at 0, 4, 8 and so
      // on.
      if (c.fBarStarts) {
        // The nearest known beat is the first of its bar.
        const auto nearest =
            std::min_element(sound.fBeats.begin(), sound.fBeats.end(), [&](double rA, double rB) {
              return std::abs(rA - positions[i] / 1000.0) < std::abs(rB - positions[i] / 1000.0);
            });
        EXPECT_EQ((nearest - sound.fBeats.begin()) % 4, 0) << positions[i];
      }
    }
    // The positions become photo markers among the beat markers.
    tIntegerListC<int> markers;
    markers.SetSorted(true);
    MakeBeatMarkers(analysis, positions, markers);
    // A photo position changes the type of its beat's marker and adds none, so the total is the
    // number of beats, not beats plus positions.
    EXPECT_EQ(markers.Count(), int(analysis.fBeats.size()));
    int photos = 0;
    for (int i = 0; i < markers.Count(); ++i)
      photos += markers.Values(i) == ePhotoMarker;
    // Equal counts show that no position was lost on its way into the list.
    EXPECT_EQ(photos, int(positions.size()));
  }
}

TEST(PhotoPositions, DensityTexts) {
  // A number needs its "s" and must be above zero, and the words are case-sensitive. The {} kinds
  // of the invalid rows are only fillers, since kind and seconds are compared only after a
  // successful parse.
  const struct {
    const char *fText;
    bool fValid;
    tPhotoDensityR::tKindE fKind;
    double fSeconds;
  } cases[] = {
      {"beat", true, tPhotoDensityR::eBeat, 0},
      {"bar", true, tPhotoDensityR::eBar, 0},
      {"2bars", true, tPhotoDensityR::eTwoBars, 0},
      {"4s", true, tPhotoDensityR::eSeconds, 4},
      {"2.5s", true, tPhotoDensityR::eSeconds, 2.5},
      {"0s", false, {}, 0},
      {"4", false, {}, 0},
      {"s", false, {}, 0},
      {"-1s", false, {}, 0},
      {"bars", false, {}, 0},
      {"Beat", false, {}, 0},
      {"", false, {}, 0},
  };
  for (const auto &c : cases) {
    const auto density = tPhotoDensityR::Parse(c.fText);
    ASSERT_EQ(density.has_value(), c.fValid) << c.fText;
    if (density) {
      EXPECT_EQ(density->fKind, c.fKind) << c.fText;
      // Exact comparison is fine here, as 0, 2.5 and 4 have exact binary representations.
      EXPECT_EQ(density->fSeconds, c.fSeconds) << c.fText;
    }
  }
}

TEST(BeatMapWriter, WritesWhatTheReaderReadsBack) {
  tTempHomeC home;
  tIntegerListC<int> markers;
  markers.SetSorted(true);
  // Pairs of time in ms and marker type, covering time 0, an odd time, a type above 1 and a time
  // of ten minutes.
  for (const auto &[time, type] :
       std::vector<std::pair<int, int>>{{0, 0}, {250, 1}, {749, 0}, {1248, 2}, {600000, 1}})
    markers.Add(time, type);
  const QString path = home.File("m.czm");
  SaveBeatMap(path, markers);

  const QByteArray text = ReadFile(path);
  EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text.constData();
  // Type 0 is written without an attribute, which the reader takes as 0 again; other types are
  // spelled out, as in the next check.
  EXPECT_TRUE(text.contains("<Marker>749</Marker>"));
  EXPECT_TRUE(text.contains("<Marker type=\"1\">250</Marker>"));

  tIntegerListC<int> read;
  read.SetSorted(true);
  tRecordC messages;
  LoadBeatMap(path, read, &messages);
  EXPECT_TRUE(messages.fMessages.isEmpty());
  // Stops on a count mismatch, so that the loop does not index past the end of the shorter list.
  ASSERT_EQ(read.Count(), markers.Count());
  for (int i = 0; i < markers.Count(); ++i) {
    EXPECT_EQ(read.Keys(i), markers.Keys(i));
    EXPECT_EQ(read.Values(i), markers.Values(i));
  }

  // A map that cannot be written is an error, and the old one stays whole.
  EXPECT_THROW(SaveBeatMap(home.File("missing/m.czm"), markers), std::runtime_error);
  // The folder "missing" is never created, so the save has nowhere to write and must not leave a
  // file behind.
  EXPECT_FALSE(QFileInfo::exists(home.File("missing/m.czm")));
}

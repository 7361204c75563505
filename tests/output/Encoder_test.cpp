// The encoder writes real files with FFmpeg; every check probes the written
// file with libavformat and decodes it from start to end.

#include "output/Encoder.h"
#include "output/VideoProfile.h"
#include "support/MediaProbe.h"
#include "support/ReadOnlyFolder.h"
#include "support/SyntheticProvider.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct tRunR {
  int fProgressCalls = 0, fCompleteCalls = 0;
  int fFirstTotal = -1, fFirstPosition = -1, fLastPosition = -1;
  bool fPositionsRise = true, fStepAlwaysZero = true;
};

tRunR Encode(const std::shared_ptr<tSyntheticProviderC> &rProvider, const QString &rFile,
             bool rUseLocal, int rRenderThreads = 2) {
  tRunR run;
  tEncoderC encoder(rUseLocal);
  encoder.fFileName = rFile;
  encoder.fProvider = rProvider;
  encoder.fRenderThreads = rRenderThreads;
  encoder.OnProgress = [&](tEncoderC *, int rStep, int rTotal, int rPosition) {
    if (run.fProgressCalls++ == 0) {
      run.fFirstTotal = rTotal;
      run.fFirstPosition = rPosition;
    } else if (rPosition <= run.fLastPosition) {
      run.fPositionsRise = false;
    }
    run.fStepAlwaysZero = run.fStepAlwaysZero && rStep == 0;
    run.fLastPosition = rPosition;
  };
  encoder.OnComplete = [&](tEncoderC *) { ++run.fCompleteCalls; };
  encoder.Encode();
  return run;
}

QStringList FilesIn(const QString &rDir) {
  return QDir(rDir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(EncoderRules, FrameSharesTimesAndCounts) {
  // 44100 Hz at 15 fps: 2940 sample frames a frame, times 0, 67, 133, 200.
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(tEncoderC::SoundEndOfFrame(k, 44100, 15), 2940 * (k + 1));
  const int expected[] = {0, 67, 133, 200};
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(tEncoderC::FrameTime(2940 * k, 44100), expected[k]) << k;
  // 22050 Hz at 20 fps: 1102.5 per frame; the shares alternate and never drift.
  EXPECT_EQ(tEncoderC::SoundEndOfFrame(0, 22050, 20), 1102); // halves to even
  EXPECT_EQ(tEncoderC::SoundEndOfFrame(1, 22050, 20), 2205);
  EXPECT_EQ(tEncoderC::SoundEndOfFrame(199, 22050, 20), 220500);

  struct {
    int64_t fSamples;
    int fRate, fFps, fFrames;
  } cases[] = {
      {441000, 44100, 20, 200}, // 10 s at 20 fps
      {441001, 44100, 20, 201}, // one sample frame more needs one frame more
      {440999, 44100, 20, 200}, {44100 * 3, 44100, 30, 90}, {22050 * 2, 22050, 15, 30},
      {1, 44100, 15, 1},        {0, 44100, 15, 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(tEncoderC::FrameCountFor(c.fSamples, c.fRate, c.fFps), c.fFrames) << c.fSamples;
}

// On the encoding thread the frames are asked for in order; render threads
// ask for the same times, in whatever order they finish.
TEST(Encoder, PullsEveryShareOnceAndRaisesEvents) {
  for (const int threads : {0, 1, 3}) {
    SCOPED_TRACE(threads);
    QTemporaryDir dir;
    auto provider = std::make_shared<tSyntheticProviderC>();
    provider->fRate = 22050;
    provider->fFrameRate = 20;
    provider->fSampleCount = 22050 * 2 + 500; // the last share is cut short
    const QString file = dir.filePath("out.wmv");
    const tRunR run = Encode(provider, file, false, threads);

    const int frames = tEncoderC::FrameCountFor(provider->fSampleCount, 22050, 20);
    ASSERT_EQ(int(provider->fReads.size()), frames);
    ASSERT_EQ(int(provider->fFrameTimes.size()), frames);
    std::vector<int> times = provider->fFrameTimes;
    if (threads > 0)
      std::sort(times.begin(), times.end());
    int w = 0;
    for (int k = 0; k < frames; ++k) {
      const auto &read = provider->fReads[k];
      EXPECT_EQ(read.fStart, w) << k;
      EXPECT_EQ(read.fWanted, tEncoderC::SoundEndOfFrame(k, 22050, 20) - w) << k;
      EXPECT_EQ(times[k], tEncoderC::FrameTime(w, 22050)) << k;
      w += read.fGot;
    }
    EXPECT_EQ(w, provider->fSampleCount);
    EXPECT_LT(provider->fReads.back().fGot, provider->fReads.back().fWanted);

    EXPECT_EQ(run.fProgressCalls, frames + 1);
    EXPECT_EQ(run.fFirstTotal, provider->fSampleCount);
    EXPECT_EQ(run.fFirstPosition, 0);
    EXPECT_EQ(run.fLastPosition, provider->fSampleCount);
    EXPECT_TRUE(run.fPositionsRise);
    EXPECT_TRUE(run.fStepAlwaysZero);
    EXPECT_EQ(run.fCompleteCalls, 1);
    EXPECT_EQ(FilesIn(dir.path()), QStringList{"out.wmv"});
    EXPECT_EQ(ProbeMedia(file).fVideo.fFrames, frames);
  }
}

TEST(Encoder, WithoutProviderDoesNothing) {
  QTemporaryDir dir;
  tEncoderC encoder(true);
  encoder.fFileName = dir.filePath("none.wmv");
  int events = 0;
  encoder.OnProgress = [&](tEncoderC *, int, int, int) { ++events; };
  encoder.OnComplete = [&](tEncoderC *) { ++events; };
  encoder.Encode();
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(FilesIn(dir.path()).isEmpty());
}

// Each profile and container with a sound in some other format: the file
// must hold exactly the streams the profile promises, the rule's number of
// frames, and the whole sound.
struct tProfileCaseR {
  const char *fName;
  bool fLocal;
  const char *fFile;
  int fRate, fBits, fChannels, fSeconds10; // tenths of a second
  int fFps, fWidth, fHeight;               // the content's
  const char *fFormat, *fVideoCodec, *fAudioCodec;
  int fOutWidth, fOutHeight;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const tProfileCaseR &rCase, std::ostream *rOut) {
  *rOut << rCase.fName;
}

class EncoderProfiles : public ::testing::TestWithParam<tProfileCaseR> {};

TEST_P(EncoderProfiles, WritesTheProfilesStreams) {
  const tProfileCaseR &c = GetParam();
  QTemporaryDir dir;
  auto provider = std::make_shared<tSyntheticProviderC>();
  provider->fRate = c.fRate;
  provider->fBits = c.fBits;
  provider->fChannels = c.fChannels;
  provider->fSampleCount = int(int64_t(c.fRate) * c.fSeconds10 / 10);
  provider->fFrameRate = c.fFps;
  provider->fWidth = c.fWidth;
  provider->fHeight = c.fHeight;
  const QString file = dir.filePath(c.fFile);
  Encode(provider, file, c.fLocal);

  const tMediaProbeR probe = ProbeMedia(file);
  ASSERT_TRUE(probe.fOpened);
  EXPECT_EQ(probe.fErrors, 0);
  EXPECT_TRUE(probe.fFormat.contains(c.fFormat)) << probe.fFormat.toStdString();

  const tStreamProbeR &v = probe.fVideo;
  ASSERT_TRUE(v.fPresent);
  EXPECT_EQ(v.fCodec, c.fVideoCodec);
  EXPECT_EQ(v.fWidth, c.fOutWidth);
  EXPECT_EQ(v.fHeight, c.fOutHeight);
  EXPECT_NEAR(v.fFrameRate, c.fFps, 0.01);
  const int frames = tEncoderC::FrameCountFor(provider->fSampleCount, c.fRate, c.fFps);
  EXPECT_EQ(v.fFrames, frames);
  EXPECT_LE(v.fMaxKeyGap, 4.0 + 1e-6);

  const tStreamProbeR &a = probe.fAudio;
  ASSERT_TRUE(a.fPresent);
  EXPECT_EQ(a.fCodec, c.fAudioCodec);
  EXPECT_EQ(a.fSampleRate, 44100);
  EXPECT_EQ(a.fChannels, 2);
  if (QString(c.fFormat) == "asf")
    EXPECT_EQ(a.fBitRate, c.fLocal ? 128000 : 64000);

  // The video is as long as the sound, to within one frame; the audio holds
  // the whole sound, padded by at most one codec frame at its end.
  const double sound = double(provider->fSampleCount) / c.fRate;
  const double frame = 1.0 / c.fFps;
  EXPECT_NEAR(v.fEnd - v.fStart, sound, frame);
  EXPECT_GE(a.fEnd - v.fStart, sound - frame);
  EXPECT_LE(a.fEnd - v.fStart, sound + 2048.0 / 44100 + frame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncoderProfiles,
    ::testing::Values(tProfileCaseR{"upload", false, "up.wmv", 44100, 16, 2, 50, 15, 360, 270,
                                    "asf", "wmv1", "wmav2", 360, 270},
                      // 10 s at 20 fps = 200 frames, from 8-bit mono at 22050 Hz.
                      tProfileCaseR{"local_20fps_8bit_mono", true, "local.wmv", 22050, 8, 1, 100,
                                    20, 640, 480, "asf", "wmv2", "wmav2", 640, 480},
                      tProfileCaseR{"local_six_channels_48k", true, "six.asf", 48000, 16, 6, 20, 30,
                                    640, 480, "asf", "wmv2", "wmav2", 640, 480},
                      // A content of another size is scaled to the profile's picture.
                      tProfileCaseR{"upload_scaled", false, "scaled.wmv", 32000, 16, 2, 15, 15, 640,
                                    480, "asf", "wmv1", "wmav2", 360, 270},
                      tProfileCaseR{"mp4_local", true, "movie.mp4", 44100, 16, 2, 30, 30, 640, 480,
                                    "mp4", "h264", "aac", 640, 480},
                      tProfileCaseR{"mp4_upload_11k_mono", false, "small.MP4", 11025, 16, 1, 20, 15,
                                    360, 270, "mp4", "h264", "aac", 360, 270},
                      // H.264 in 4:2:0 needs even sizes: an odd side grows by one.
                      tProfileCaseR{"mp4_odd_size", false, "odd.mp4", 44100, 16, 2, 10, 15, 321,
                                    241, "mp4", "h264", "aac", 322, 242}),
    [](const auto &rInfo) { return std::string(rInfo.param.fName); });

// A white flash and a loud tone start at the same content time; in the file
// they must land within one frame of each other.
class EncoderSync : public ::testing::TestWithParam<std::tuple<bool, std::string>> {};

TEST_P(EncoderSync, PictureAndSoundStayTogether) {
  const auto [local, name] = GetParam();
  QTemporaryDir dir;
  auto provider = std::make_shared<tSyntheticProviderC>();
  provider->fFrameRate = local ? 30 : 15;
  provider->fWidth = local ? 640 : 360;
  provider->fHeight = local ? 480 : 270;
  provider->fSampleCount = 44100 * 3;
  provider->fFlashMs = 2000;
  const QString file = dir.filePath(QString::fromStdString(name));
  Encode(provider, file, local);
  const tMediaProbeR probe = ProbeMedia(file);
  ASSERT_GE(probe.fVideo.fFirstBright, 0);
  ASSERT_GE(probe.fAudio.fFirstLoud, 0);
  const double frame = 1.0 / provider->fFrameRate;
  // Both by their timestamps, from the file's time 0: a WMV and an MP4 of
  // one content show the flash and play the tone at the same moment.
  EXPECT_NEAR(probe.fVideo.fFirstBright, 2.0, frame);
  EXPECT_NEAR(probe.fAudio.fFirstLoud, probe.fVideo.fFirstBright, frame)
      << "audio " << probe.fAudio.fFirstLoud << " video " << probe.fVideo.fFirstBright;
  // Counted from the first sample the decoder gives, as a decoder writing a
  // plain sound file counts: no part of the sound is swallowed.
  EXPECT_NEAR(probe.fAudio.fFirstLoud - probe.fAudio.fStart, probe.fVideo.fFirstBright, frame)
      << "first decoded sound at " << probe.fAudio.fStart;
}

INSTANTIATE_TEST_SUITE_P(Files, EncoderSync,
                         ::testing::Values(std::make_tuple(true, std::string("sync.wmv")),
                                           std::make_tuple(false, std::string("sync_upload.wmv")),
                                           std::make_tuple(true, std::string("sync.mp4"))),
                         [](const auto &rInfo) {
                           std::string name = std::get<1>(rInfo.param);
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// Frames rendered on one or several threads ahead of the encoder give the
// very file the encoding thread writes alone, also when the pictures change
// every frame (the flash), at the profile's size (upload) and scaled to it
// (local).
TEST(Encoder, RenderThreadsWriteTheSameVideo) {
  QTemporaryDir dir;
  for (const bool local : {false, true}) {
    QList<QByteArray> reference;
    for (const int threads : {0, 1, 2, 4}) {
      SCOPED_TRACE(testing::Message() << "local " << local << ", threads " << threads);
      auto provider = std::make_shared<tSyntheticProviderC>();
      provider->fSampleCount = 44100 * 2;
      provider->fFlashMs = 1000;
      provider->fWidth = local ? 400 : 360;
      const QString file = dir.filePath(QString("threads%1_%2.wmv").arg(threads).arg(local));
      Encode(provider, file, local, threads);
      const tMediaProbeR probe = ProbeMedia(file);
      EXPECT_EQ(probe.fVideo.fFrames, 30);
      const QList<QByteArray> hashes = probe.fVideo.fHashes + probe.fAudio.fHashes;
      if (threads == 0)
        reference = hashes;
      else
        EXPECT_EQ(hashes, reference);
    }
  }
}

TEST(Encoder, SoundShorterThanAnnouncedEndsTheVideo) {
  QTemporaryDir dir;
  auto provider = std::make_shared<tSyntheticProviderC>();
  provider->fSampleCount = 44100 * 2;
  provider->fDeliverOnly = 44100; // the reads stop after one second
  const QString file = dir.filePath("short.wmv");
  const tRunR run = Encode(provider, file, false);
  EXPECT_EQ(run.fCompleteCalls, 1);
  EXPECT_EQ(ProbeMedia(file).fVideo.fFrames, 15);
}

TEST(Encoder, SoundHandedOutPastTheCountIsNotWritten) {
  QTemporaryDir dir;
  auto provider = std::make_shared<tSyntheticProviderC>();
  provider->fSampleCount = 66150; // 1.5 s: the 23rd frame's share is half cut
  provider->fOverDeliver = true;
  const QString file = dir.filePath("over.wmv");
  tEncoderC encoder(false);
  encoder.fFileName = file;
  encoder.fProvider = provider;
  int last = -1;
  encoder.OnProgress = [&](tEncoderC *, int, int, int rPosition) { last = rPosition; };
  encoder.Encode();
  EXPECT_EQ(encoder.FramesWritten(), 23);
  EXPECT_EQ(encoder.SampleFramesWritten(), 66150);
  EXPECT_EQ(last, 66150);
  const tMediaProbeR probe = ProbeMedia(file);
  EXPECT_EQ(probe.fVideo.fFrames, 23);
  // Whole 2048-sample codec frames, the last one padded: at most one more.
  EXPECT_LT(probe.fAudio.fSamples, 66150 + 2 * 2048);
}

// A video that cannot be created: the message names the file and its
// folder and says why in words, never as an error number.
TEST(EncoderErrors, UncreatableFileNamesTheFileAndLeavesNothing) {
  QTemporaryDir dir;
  // A path below a plain file cannot be created, whoever runs the test.
  QFile plain(dir.filePath("plain"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  testfiles::tReadOnlyFolderC locked(dir.filePath("locked"));
  struct tCaseR {
    QString fFolder;
    const char *fReason;
  };
  std::vector<tCaseR> cases = {
      {dir.filePath("plain"), "a part of its path is a file, not a folder"}};
  if (locked.IsValid())
    cases.push_back({locked.Path(), "the folder is read-only"});
  else
    ADD_FAILURE() << "no read-only folder could be made here";
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fReason);
    const QString file = c.fFolder + "/video.wmv";
    auto provider = std::make_shared<tSyntheticProviderC>();
    int completes = 0;
    tEncoderC encoder(false);
    encoder.fFileName = file;
    encoder.fProvider = provider;
    encoder.OnComplete = [&](tEncoderC *) { ++completes; };
    try {
      encoder.Encode();
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
      EXPECT_EQ(QString(e.what()), QString("Could not create video.wmv in %1: %2.")
                                       .arg(QDir::toNativeSeparators(c.fFolder), c.fReason));
    }
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(provider->fFrameTimes.empty());
  }
  EXPECT_EQ(FilesIn(dir.path()), QStringList{"plain"});
}

TEST(EncoderErrors, FailureMidwayKeepsTheOldFileAndLeavesNoPart) {
  QTemporaryDir dir;
  const QString file = dir.filePath("video.wmv");
  {
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier video");
  }
  for (const int threads : {0, 2}) {
    auto provider = std::make_shared<tSyntheticProviderC>();
    provider->fSampleCount = 44100 * 3;
    provider->fThrowAtFrame = 20;
    int completes = 0;
    tEncoderC encoder(false);
    encoder.fFileName = file;
    encoder.fProvider = provider;
    encoder.fRenderThreads = threads;
    encoder.OnComplete = [&](tEncoderC *) { ++completes; };
    EXPECT_THROW(encoder.Encode(), std::runtime_error);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(FilesIn(dir.path()), QStringList{"video.wmv"});
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("an earlier video"));
  }
}

// The message names the container that could not be set up.
TEST(EncoderErrors, UnsupportedSoundFormatIsAConfigurationError) {
  const struct {
    const char *fFile, *fMessage;
  } cases[] = {{"x.wmv", "Could not make x.wmv: the WMV video could not be set up ("},
               {"x.mp4", "Could not make x.mp4: the MP4 video could not be set up ("}};
  for (const auto &c : cases) {
    QTemporaryDir dir;
    auto provider = std::make_shared<tSyntheticProviderC>();
    provider->fBits = 24;
    tEncoderC encoder(true);
    encoder.fFileName = dir.filePath(c.fFile);
    encoder.fProvider = provider;
    try {
      encoder.Encode();
      ADD_FAILURE() << c.fFile << ": no error";
    } catch (const std::runtime_error &e) {
      EXPECT_TRUE(QString(e.what()).startsWith(c.fMessage)) << e.what();
    }
    EXPECT_TRUE(FilesIn(dir.path()).isEmpty()) << c.fFile;
  }
}

// Renaming over a folder fails late, and over a pipe or a device node it
// replaces the node with a regular file: such targets are refused before
// anything is rendered. (No device node here: the tests may run as root.)
TEST(EncoderErrors, TargetThatIsNotARegularFileIsRefusedUpFront) {
  const struct {
    const char *fKind, *fReason;
  } cases[] = {{"folder", "it is a folder, not a regular file"},
               {"fifo", "it is a pipe (FIFO), not a regular file"}};
  for (const auto &c : cases) {
    QTemporaryDir dir;
    const QString target = dir.filePath("taken.wmv");
    if (QString(c.fKind) == "folder")
      ASSERT_TRUE(QDir(dir.path()).mkdir("taken.wmv"));
    else
      ASSERT_EQ(mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    auto provider = std::make_shared<tSyntheticProviderC>();
    provider->fSampleCount = 44100 / 2;
    int completes = 0;
    tEncoderC encoder(false);
    encoder.fFileName = target;
    encoder.fProvider = provider;
    encoder.OnComplete = [&](tEncoderC *) { ++completes; };
    try {
      encoder.Encode();
      ADD_FAILURE() << c.fKind << ": no error";
    } catch (const std::runtime_error &e) {
      const QString message = e.what();
      EXPECT_TRUE(message.startsWith(
          QString("Could not create taken.wmv in %1: ").arg(QDir::toNativeSeparators(dir.path()))))
          << e.what();
      EXPECT_TRUE(message.contains(c.fReason)) << e.what();
    }
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(provider->fFrameTimes.empty()) << c.fKind;
    struct stat info {};
    ASSERT_EQ(lstat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_EQ(QString(c.fKind) == "folder", S_ISDIR(info.st_mode));
    EXPECT_EQ(QString(c.fKind) == "fifo", S_ISFIFO(info.st_mode));
    EXPECT_TRUE(FilesIn(dir.path()).isEmpty()) << FilesIn(dir.path()).join(' ').toStdString();
  }
}

// The hidden temporary name adds to the target's; a target name close to the
// file system's limit of 255 bytes must still work.
TEST(EncoderFiles, LongestFileNameIsWritten) {
  QTemporaryDir dir;
  for (const int length : {249, 255}) {
    const QString name = QString(length - 4, QChar('v')) + ".wmv";
    auto provider = std::make_shared<tSyntheticProviderC>();
    provider->fSampleCount = 44100 / 3;
    Encode(provider, dir.filePath(name), false);
    EXPECT_EQ(FilesIn(dir.path()), QStringList{name}) << length;
    EXPECT_TRUE(ProbeMedia(dir.filePath(name)).fOpened) << length;
    QFile::remove(dir.filePath(name));
  }
}

// A link to an earlier video stays a link; the video replaces the file it
// names.
TEST(EncoderFiles, LinkedTargetKeepsItsLink) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("store");
  const QString real = dir.filePath("store/real.wmv"), link = dir.filePath("link.wmv");
  {
    QFile old(real);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier video");
  }
  ASSERT_TRUE(QFile::link(real, link));
  auto provider = std::make_shared<tSyntheticProviderC>();
  provider->fSampleCount = 44100 / 3;
  Encode(provider, link, false);
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
  EXPECT_TRUE(ProbeMedia(real).fOpened);
  EXPECT_EQ(FilesIn(dir.filePath("store")), QStringList{"real.wmv"});
}

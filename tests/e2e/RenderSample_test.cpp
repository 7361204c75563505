// Renders the bundled sample project with the real vantorel-cli and probes
// the written files. Short ranges keep it quick.

#include "output/Encoder.h"
#include "support/CliRunner.h"
#include "support/MediaProbe.h"
#include "support/Mp4Boxes.h"
#include "support/VideoPictures.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString cSample = VANTOREL_SOURCE_DIR "/resources/sample/sample.cpf";

} // namespace

struct tRenderCaseR {
  const char *fName, *fFile, *fProfile;
  bool fNoEffects;
  int fStart, fStop;
  const char *fFormat, *fVideo, *fAudio;
  int fWidth, fHeight, fFps;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const tRenderCaseR &rCase, std::ostream *rOut) {
  *rOut << rCase.fName;
}

class RenderSample : public ::testing::TestWithParam<tRenderCaseR> {};

TEST_P(RenderSample, WritesAPlayableVideo) {
  const tRenderCaseR &c = GetParam();
  QTemporaryDir dir;
  const QString file = dir.filePath(c.fFile);
  QStringList args{"render",
                   cSample,
                   "-o",
                   file,
                   "--range",
                   QString::number(c.fStart),
                   QString::number(c.fStop)};
  if (c.fProfile)
    args << "--profile" << c.fProfile;
  if (c.fNoEffects)
    args << "--no-effects";
  const tCliRunR run = RunCli(args, dir.filePath("home"));
  ASSERT_EQ(run.fStatus, 0) << run.fErr.constData();
  // Not a terminal: plain percentage lines, ending at 100 %.
  EXPECT_TRUE(run.fErr.contains("Making movie 100%")) << run.fErr.constData();
  const QJsonObject summary = QJsonDocument::fromJson(run.fOut.trimmed()).object();
  EXPECT_EQ(summary["file"].toString(), QFileInfo(file).absoluteFilePath());

  const tMediaProbeR probe = ProbeMedia(file);
  ASSERT_TRUE(probe.fOpened);
  EXPECT_EQ(probe.fErrors, 0);
  EXPECT_TRUE(probe.fFormat.contains(c.fFormat)) << probe.fFormat.toStdString();
  EXPECT_EQ(probe.fVideo.fCodec, c.fVideo);
  EXPECT_EQ(probe.fVideo.fWidth, c.fWidth);
  EXPECT_EQ(probe.fVideo.fHeight, c.fHeight);
  EXPECT_NEAR(probe.fVideo.fFrameRate, c.fFps, 0.01);
  EXPECT_EQ(probe.fAudio.fCodec, c.fAudio);
  EXPECT_EQ(probe.fAudio.fSampleRate, 44100);
  EXPECT_EQ(probe.fAudio.fChannels, 2);
  // The sample's music is 44100 Hz: the range's sound decides the frames.
  const int64_t samples = std::llround(44100.0 / 1000.0 * (c.fStop - c.fStart));
  EXPECT_EQ(probe.fVideo.fFrames, tEncoderC::FrameCountFor(samples, 44100, c.fFps));
  EXPECT_EQ(summary["frames"].toInt(), probe.fVideo.fFrames);
  EXPECT_NEAR(probe.fVideo.fEnd - probe.fVideo.fStart, (c.fStop - c.fStart) / 1000.0, 1.0 / c.fFps);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{c.fFile});
  if (QString(c.fFormat) == "mp4") {
    // The index before the data, so that playback starts before the whole
    // file is in.
    const QStringList boxes = TopLevelBoxes(file);
    EXPECT_TRUE(boxes.contains("moov") && boxes.contains("mdat")) << boxes.join(' ').toStdString();
    EXPECT_LT(boxes.indexOf("moov"), boxes.indexOf("mdat")) << boxes.join(' ').toStdString();
  }
  if (c.fWidth >= 1080) {
    EXPECT_EQ(summary["profile"].toString(), c.fProfile);
    // An average of a few megabits a second (the stream's own figure).
    EXPECT_GT(probe.fVideo.fBitRate, 500000);
    EXPECT_LT(probe.fVideo.fBitRate, 15000000);
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, RenderSample,
                         ::testing::Values(
                             // Across the first join (a dissolve at 4 s) with the local default.
                             tRenderCaseR{"local_wmv", "local.wmv", nullptr, false, 3000, 5500,
                                          "asf", "wmv2", "wmav2", 640, 480, 30},
                             tRenderCaseR{"upload_wmv", "upload.wmv", "upload", false, 11000, 13000,
                                          "asf", "wmv1", "wmav2", 360, 270, 15},
                             tRenderCaseR{"upload_mp4_plain", "plain.mp4", "upload", true, 20000,
                                          22000, "mp4", "h264", "aac", 360, 270, 15},
                             // The H.264 profiles, across the join at 8 s.
                             tRenderCaseR{"hd", "hd.mp4", "hd", false, 7000, 9000, "mp4", "h264",
                                          "aac", 1280, 720, 30},
                             tRenderCaseR{"fullhd", "fullhd.mp4", "fullhd", false, 7000, 9000,
                                          "mp4", "h264", "aac", 1920, 1080, 30},
                             tRenderCaseR{"portrait", "portrait.mp4", "portrait", false, 7000, 9000,
                                          "mp4", "h264", "aac", 1080, 1920, 30},
                             tRenderCaseR{"square", "square.mp4", "square", false, 7000, 9000,
                                          "mp4", "h264", "aac", 1080, 1080, 30}),
                         [](const auto &rInfo) { return std::string(rInfo.param.fName); });

TEST(RenderSampleErrors, UnwritableOutputFailsAndLeavesNothing) {
  QTemporaryDir dir;
  QFile plain(dir.filePath("plain"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const QString file = dir.filePath("plain/out.wmv");
  const tCliRunR run =
      RunCli({"render", cSample, "-o", file, "--range", "0", "1000"}, dir.filePath("home"));
  EXPECT_NE(run.fStatus, 0);
  // The file, its folder and what happened, in words.
  EXPECT_TRUE(run.fErr.trimmed().endsWith(
      QString("Could not create out.wmv in %1: a part of its path is a file, not a folder.")
          .arg(QDir::toNativeSeparators(dir.filePath("plain")))
          .toUtf8()))
      << run.fErr.constData();
  EXPECT_TRUE(run.fOut.isEmpty());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plain"});
}

TEST(RenderSampleErrors, BadArgumentsFail) {
  QTemporaryDir dir;
  const QString out = dir.filePath("x.wmv");
  const QList<QStringList> cases = {
      {"render", cSample},                                       // no -o
      {"render", "-o", out},                                     // no project
      {"render", cSample, "-o", out, "--profile", "huge"},       // unknown profile
      {"render", cSample, "-o", out, "--profile", "portrait"},   // H.264 into .wmv
      {"render", cSample, "-o", out, "--range", "5000", "4000"}, // empty range
      {"render", cSample, "-o", out, "--colour"},                // unknown option
      {"render", cSample, "-o", out, "--size", "small"},         // the frame command's size
      {"frame", cSample, "--time", "0", "-o", dir.filePath("f.png"), "--profile", "local"},
      {"render", dir.filePath("missing.cpf"), "-o", out}, // no such project
  };
  for (const QStringList &args : cases) {
    const tCliRunR run = RunCli(args, dir.filePath("home"));
    EXPECT_NE(run.fStatus, 0) << args.join(' ').toStdString();
    EXPECT_FALSE(run.fErr.isEmpty()) << args.join(' ').toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(out));
}

// A pipe or a folder under the output's name stays what it is: the render
// stops before encoding with a message that says why.
TEST(RenderSampleErrors, OutputThatIsNotARegularFileIsRefused) {
  for (const QString kind : {"fifo", "folder"}) {
    QTemporaryDir dir;
    const QString target = dir.filePath("out.wmv");
    if (kind == "fifo")
      ASSERT_EQ(mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    else
      ASSERT_TRUE(QDir(dir.path()).mkdir("out.wmv"));
    const tCliRunR run =
        RunCli({"render", cSample, "-o", target, "--range", "0", "1000"}, dir.filePath("home"));
    EXPECT_EQ(run.fStatus, 1) << kind.toStdString();
    EXPECT_TRUE(run.fErr.contains(QString("render: Could not create out.wmv in %1: ")
                                      .arg(QDir::toNativeSeparators(dir.path()))
                                      .toUtf8()))
        << run.fErr.constData();
    EXPECT_TRUE(run.fErr.contains(", not a regular file")) << run.fErr.constData();
    EXPECT_FALSE(run.fErr.contains("Making movie")) << run.fErr.constData();
    EXPECT_TRUE(run.fOut.isEmpty());
    struct stat info {};
    ASSERT_EQ(lstat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_TRUE(kind == "fifo" ? S_ISFIFO(info.st_mode) : S_ISDIR(info.st_mode))
        << kind.toStdString();
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"home", "out.wmv"}));
  }
}

// Stopping a render with SIGINT or SIGTERM removes its hidden temporary
// file and ends with the signal's status.
TEST(RenderSampleSignals, StopRemovesTheUnfinishedFile) {
  for (const int signal : {SIGTERM, SIGINT}) {
    QTemporaryDir dir;
    QProcess process;
    StartCli(process, {"render", cSample, "-o", dir.filePath("long.wmv")}, dir.filePath("home"));
    ASSERT_TRUE(process.waitForStarted());
    // Wait until the encoding runs, so its temporary file exists.
    QByteArray err;
    while (!err.contains("Making movie 2%") && process.state() == QProcess::Running) {
      process.waitForReadyRead(1000);
      err += process.readAllStandardError();
    }
    ASSERT_EQ(process.state(), QProcess::Running) << err.constData();
    EXPECT_EQ(QDir(dir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden).size(), 1);
    ASSERT_EQ(::kill(pid_t(process.processId()), signal), 0);
    // The whole render takes many seconds; stopping takes one frame.
    ASSERT_TRUE(process.waitForFinished(20000));
    err += process.readAllStandardError();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << signal;
    EXPECT_EQ(process.exitCode(), 128 + signal);
    EXPECT_TRUE(err.contains(QString("render: stopped by signal %1").arg(signal).toUtf8()))
        << err.constData();
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"home"});
  }
}

// A track cut short (an MP3 truncated to 1 KB keeps 53 ms of sound) makes a
// video as long as its sound, and says so.
TEST(RenderSampleMusic, MusicEndingBeforeTheRangeWarns) {
  QTemporaryDir dir;
  const QDir sample(VANTOREL_SOURCE_DIR "/resources/sample");
  QFile mp3(sample.filePath("pulse.mp3"));
  ASSERT_TRUE(mp3.open(QIODevice::ReadOnly));
  QFile cut(dir.filePath("pulse.mp3"));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  cut.write(mp3.read(1024));
  cut.close();
  QFile project(sample.filePath("sample.cpf"));
  ASSERT_TRUE(project.open(QIODevice::ReadOnly));
  QByteArray text = project.readAll();
  text.replace("photos\\", (sample.path() + "/photos/").toUtf8());
  QFile copy(dir.filePath("cut.cpf"));
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
  copy.write(text);
  copy.close();

  const tCliRunR run = RunCli(
      {"render", dir.filePath("cut.cpf"), "-o", dir.filePath("cut.mp4"), "--profile", "upload"},
      dir.filePath("home"));
  ASSERT_EQ(run.fStatus, 0) << run.fErr.constData();
  EXPECT_TRUE(run.fErr.contains(
      QString("render: warning: the music \"%1\" ends at 53 ms, before the range 0..40000 ms "
              "does; the range is clamped to 0..53 ms")
          .arg(dir.filePath("pulse.mp3"))
          .toUtf8()))
      << run.fErr.constData();
  EXPECT_EQ(run.Json()["duration_ms"].toInt(), 53);
  EXPECT_EQ(run.Json()["dropped"].toArray(), QJsonArray{});
}

namespace {
// Where a photo's moving window leaves the photo, the cut-out stays white:
// a pure white band along a whole side of the frame. A white area of a
// photo (a caption, the moon, a star) never fills a frame's whole side.
QString WhiteSide(const QImage &rImage) {
  const int w = rImage.width(), h = rImage.height(), in = 2; // off the codec's edge
  const auto whiteShare = [&](int rX0, int rY0, int rDx, int rDy, int rCount) {
    int white = 0;
    for (int i = 0; i < rCount; ++i) {
      const QRgb p = rImage.pixel(rX0 + i * rDx, rY0 + i * rDy);
      white += qRed(p) >= 235 && qGreen(p) >= 235 && qBlue(p) >= 235;
    }
    return double(white) / rCount;
  };
  // The logo covers part of the bottom side; the rest of a band still shows.
  const struct {
    const char *fName;
    double fShare;
  } sides[] = {{"left", whiteShare(in, 0, 0, 1, h)},
               {"right", whiteShare(w - 1 - in, 0, 0, 1, h)},
               {"top", whiteShare(0, in, 1, 0, w)},
               {"bottom", whiteShare(0, h - 1 - in, 1, 0, w)}};
  for (const auto &side : sides)
    if (side.fShare >= 0.6)
      return side.fName;
  return {};
}
} // namespace

TEST(RenderSampleFrames, NoFrameShowsTheWhiteOutsideAPhoto) {
  QTemporaryDir dir;
  const QString file = dir.filePath("sample.mp4");
  const tCliRunR run =
      RunCli({"render", cSample, "-o", file, "--profile", "upload"}, dir.filePath("home"));
  ASSERT_EQ(run.fStatus, 0) << run.fErr.constData();
  const QList<tVideoPictureR> pictures = DecodePictures(file, 250);
  // 40 s, every 250 ms.
  ASSERT_GE(pictures.size(), 159);
  for (const tVideoPictureR &picture : pictures) {
    const QString side = WhiteSide(picture.fImage);
    EXPECT_TRUE(side.isEmpty()) << "white band at the " << side.toStdString() << " side at "
                                << picture.fTime << " s";
  }
}

// Renders the bundled sample project with the real vantorel-cli and probes
// the written files. Short ranges keep it quick.

#include "output/Encoder.h"
#include "output/support/MediaProbe.h"
#include "support/CliRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
}

INSTANTIATE_TEST_SUITE_P(Profiles, RenderSample,
                         ::testing::Values(
                             // Across the first join (a dissolve at 4 s) with the local default.
                             tRenderCaseR{"local_wmv", "local.wmv", nullptr, false, 3000, 5500,
                                          "asf", "wmv2", "wmav2", 640, 480, 30},
                             tRenderCaseR{"upload_wmv", "upload.wmv", "upload", false, 11000, 13000,
                                          "asf", "wmv1", "wmav2", 360, 270, 15},
                             tRenderCaseR{"upload_mp4_plain", "plain.mp4", "upload", true, 20000,
                                          22000, "mp4", "h264", "aac", 360, 270, 15}),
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
  EXPECT_TRUE(run.fErr.contains(QString("Can't create file : %1 .").arg(file).toUtf8()))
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

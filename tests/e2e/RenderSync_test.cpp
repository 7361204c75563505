// A project whose picture turns white at the moment its music clicks,
// rendered by the real vantorel-cli as WMV (both profiles) and MP4: every
// file shows the flash and plays the click at that moment, within a frame.

#include "support/CliRunner.h"
#include "support/MediaProbe.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {
// The photo's time in the project, the burst's place in the sound and the expected value in the
// checks all come from cClickMs, so they cannot drift apart. It must stay below the project's Stop
// of 3500 ms.
constexpr int cRate = 44100, cClickMs = 2000;

// 4 s of silence with a loud 1 kHz burst from cClickMs on.
bool WriteClick(const QString &rPath) {
  // Half a second more sound than the project's 3500 ms range, so the music lasts to the end of
  // the video. A frame is two 16-bit samples, 4 bytes, which makes 176400 frames and 705600 bytes.
  const int frames = cRate * 4;
  QByteArray data(frames * 4, '\0');
  auto *out = reinterpret_cast<int16_t *>(data.data());
  const int from = cRate * cClickMs / 1000;
  // 4410 frames, or 100 ms, from frame 88200 on. The sine's phase counts from the burst's start,
  // so it rises from 0 there; its peak of 30000 stays inside the 16-bit range.
  for (int i = from; i < from + cRate / 10; ++i)
    out[2 * i] = out[2 * i + 1] =
        int16_t(std::lround(30000 * std::sin(2 * M_PI * 1000.0 * (i - from) / cRate)));
  QFile file(rPath);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  const auto u32 = [&](quint32 v) { file.write(reinterpret_cast<const char *>(&v), 4); };
  const auto u16 = [&](quint16 v) { file.write(reinterpret_cast<const char *>(&v), 2); };
  file.write("RIFF");
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data chunk's header make 36.
  u32(36 + quint32(data.size()));
  file.write("WAVEfmt ");
  u32(16);
  // PCM, then two channels; the byte rate and the 4-byte block below must agree with them.
  u16(1);
  u16(2);
  u32(cRate);
  u32(cRate * 4);
  u16(4);
  u16(16);
  file.write("data");
  u32(quint32(data.size()));
  return file.write(data) == data.size();
}
} // namespace

TEST(RenderSync, FlashAndClickAgreeInWmvAndMp4) {
  QTemporaryDir dir;
  ASSERT_TRUE(WriteClick(dir.filePath("click.wav")));
  for (const auto &[name, colour] : {std::pair{"black.png", Qt::black}, {"white.png", Qt::white}}) {
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(colour);
    ASSERT_TRUE(photo.save(dir.filePath(name)));
  }
  QFile project(dir.filePath("sync.cpf"));
  ASSERT_TRUE(project.open(QIODevice::WriteOnly));
  project.write(QString("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<CorvestaProject>\r\n"
                        "\t<Content>\r\n\t\t<MusicFile>click.wav</MusicFile>\r\n"
                        "\t\t<Start>0</Start>\r\n\t\t<Stop>3500</Stop>\r\n"
                        "\t\t<FadeIn>0</FadeIn>\r\n\t\t<FadeOut>0</FadeOut>\r\n\t</Content>\r\n"
                        "\t<Events>\r\n"
                        "\t\t<Event type=\"photo\">\r\n\t\t\t<Time>0</Time>\r\n"
                        "\t\t\t<File>black.png</File>\r\n\t\t</Event>\r\n"
                        "\t\t<Event type=\"photo\">\r\n\t\t\t<Time>%1</Time>\r\n"
                        "\t\t\t<File>white.png</File>\r\n\t\t</Event>\r\n"
                        "\t</Events>\r\n</CorvestaProject>\r\n")
                    .arg(cClickMs)
                    .toLatin1());
  // Flushes the buffered text to disk before the separate vantorel-cli process reads it.
  project.close();

  const struct {
    const char *fFile, *fProfile;
    int fFps;
  } cases[] = {
      {"local.wmv", "local", 30}, {"upload.wmv", "upload", 15}, {"local.mp4", "local", 30}};
  for (const auto &c : cases) {
    const QString video = dir.filePath(c.fFile);
    const tCliRunR run =
        RunCli({"render", project.fileName(), "-o", video, "--profile", c.fProfile, "--no-effects"},
               dir.filePath("home"));
    ASSERT_EQ(run.fStatus, 0) << run.fErr.constData();
    const tMediaProbeR probe = ProbeMedia(video);
    ASSERT_GE(probe.fVideo.fFirstBright, 0) << c.fFile;
    ASSERT_GE(probe.fAudio.fFirstLoud, 0) << c.fFile;
    // The tolerance follows the profile's frame rate: about 33 ms at 30 frames a second, 67 ms at
    // 15.
    const double frame = 1.0 / c.fFps, click = cClickMs / 1000.0;
    // By the timestamps, from the file's time 0.
    EXPECT_NEAR(probe.fVideo.fFirstBright, click, frame) << c.fFile;
    EXPECT_NEAR(probe.fAudio.fFirstLoud, click, frame) << c.fFile;
    // Counted from the first sound decoded, as a plain sound file has it.
    EXPECT_NEAR(probe.fAudio.fFirstLoud - probe.fAudio.fStart, click, frame)
        << c.fFile << ": sound decoded from " << probe.fAudio.fStart;
    // Stricter than the checks above together: at 30 frames a second a flash at 1.97 s and a click
    // at 2.03 s each pass, yet lie 60 ms apart and fail here.
    EXPECT_NEAR(probe.fAudio.fFirstLoud - probe.fAudio.fStart, probe.fVideo.fFirstBright, frame)
        << c.fFile << ": the click against the flash";
  }
}

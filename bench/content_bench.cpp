// Content benchmark: GetFrame of a static-photo content at 640x480 with the
// overlay logo (median and 99th percentile in ms), and ReadSamples
// throughput over a 60 s 44.1 kHz stereo content with both fades.

#include "media/SoundBuffer.h"
#include "project/Project.h"
#include "render/content/BuildContent.h"
#include "render/content/Content.h"
#include "render/content/ContentMediaProvider.h"
#include "render/content/Overlays.h"
#include "render/kinds/RegisterKinds.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// Converts to fractional milliseconds, so frames that take less than one millisecond still show
// their cost.
double Ms(Clock::duration rDuration) {
  return std::chrono::duration<double, std::milli>(rDuration).count();
}

// Writes the track in blocks of 4096 stereo frames, with the same value in both channels. The
// values run in steps of 37 from -10000 up to 9999 and wrap, so they fit 16 bits.
void FillMusic(tSoundBufferC &rBuffer, int rRate, int rSeconds) {
  rBuffer.Open(rRate, 2, 16);
  std::vector<int16_t> block(2 * 4096);
  for (int at = 0; at < rRate * rSeconds; at += 4096) {
    for (int f = 0; f < 4096; ++f)
      block[2 * f] = block[2 * f + 1] = int16_t(((at + f) * 37) % 20000 - 10000);
    // The last block is cut to what is left: 60 s at 44100 Hz is 2646000 frames, so after 645 full
    // blocks only 4080 are written.
    rBuffer.Write(block.data(), std::min(4096, rRate * rSeconds - at));
  }
}
} // namespace

int main(int argc, char *argv[]) {
  // Must be set before the QGuiApplication is made, which picks its platform then. A platform
  // chosen by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir home;
  qputenv("VANTOREL_HOME", home.path().toLocal8Bit());
  registerBuiltinKinds();

  constexpr int cRate = 44100, cSeconds = 60, cPhotos = 20;
  tSoundBufferC buffer;
  FillMusic(buffer, cRate, cSeconds);

  tProjectC project;
  project.fSoundBuffer = &buffer;
  project.fFadeIn = project.fFadeOut = true;
  for (int i = 0; i < cPhotos; ++i) {
    // Every third photo is square (768x768), the others are 1024x768, so both shapes are drawn.
    QImage photo(i % 3 ? 1024 : 768, 768, QImage::Format_RGB32);
    photo.fill(QColor::fromHsv(i * 17 % 360, 180, 200));
    const QString path = home.filePath(QString("p%1.jpg").arg(i));
    photo.save(path, "JPG", 90);
    auto *event = new tEventC;
    event->fFileName = path;
    // The photos stand 60 * 1000 / 20 = 3000 ms apart, the last one at 57000 ms.
    project.AddEvent(i * cSeconds * 1000 / cPhotos, event);
  }
  QDeadlineTimer deadline(60000);
  // Events are processed while waiting, so that loading which reports through the event loop can
  // finish. The wait ends after 60 s at the latest.
  while (!project.AllLoaded() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(5);
  }

  const auto built0 = Clock::now();
  const auto content = BuildContent(project, buffer, eLarge, 0, cSeconds * 1000);
  const double buildMs = Ms(Clock::now() - built0);
  // The content is declared before the provider and so outlives it.
  const tContentMediaProviderC provider(*content, OverlayImage(640, 480));

  // Frames of the static photos only (away from the fades), as the
  // encoder asks them: one reused variable.
  std::vector<double> times;
  QImage frame;
  // Each round asks for 1758 frames from 1000 ms to just under 59000 ms, 5274 times in all.
  for (int round = 0; round < 3; ++round)
    for (int t = 1000; t < (cSeconds - 1) * 1000; t += 33) {
      const auto t0 = Clock::now();
      provider.GetFrame(t, frame);
      times.push_back(Ms(Clock::now() - t0));
    }
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  // With 5274 sorted times this is index 5221.
  const double p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];

  // Sound: the whole content in player-sized blocks, three times.
  const int total = provider.GetSampleCount();
  std::vector<int16_t> pcm(2 * 4410);
  const auto s0 = Clock::now();
  long long frames = 0;
  for (int round = 0; round < 3; ++round)
    for (int pos = 0; pos < total;) {
      // The count goes in as the frames wanted and comes back as the frames read. Only the latter
      // moves the position, and a count of zero ends the round instead of looping forever.
      int count = 4410;
      provider.ReadSamples(pcm.data(), pos, count);
      if (count <= 0)
        break;
      pos += count;
      frames += count;
    }
  const double soundSeconds = Ms(Clock::now() - s0) / 1000.0;

  std::printf("content: %d photos, %d s, 640x480, built in %.1f ms\n", cPhotos, cSeconds, buildMs);
  std::printf("GetFrame (static photo + logo): median %.3f ms, p99 %.3f ms over %zu frames\n",
              median, p99, times.size());
  // Dividing by the sample rate gives the multiple of real time: 44.1 M frames/s would print as
  // 1000x.
  std::printf("ReadSamples: %.1f M sample frames/s (%.0fx real time at %d Hz stereo 16-bit)\n",
              frames / soundSeconds / 1e6, frames / soundSeconds / cRate, cRate);
  return 0;
}

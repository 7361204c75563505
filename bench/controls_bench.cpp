// Timeline controls benchmark: full repaints of the waveform view (1600x120,
// a 3-minute 44.1 kHz stereo track, read from the sound buffer on every
// repaint) at 10 and 20 ms per pixel, and of the photo timeline with 60
// photos, each repaint caused by a one-pixel scroll as the editor does.
// Prints the mean and worst milliseconds per repaint beside the aims.
//
// Usage: controls_bench [--frames N]

#include "project/Project.h"
#include "ui/controls/TGraphicSound.h"
#include "ui/controls/TPhotoTimeline.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
struct tFiguresR {
  double fMean = 0, fWorst = 0;
};

// rScroll is called with 1, 2, ... and must repaint at once.
template <class F> tFiguresR Measure(int rFrames, F rScroll) {
  tFiguresR figures;
  for (int i = 1; i <= rFrames; ++i) {
    QElapsedTimer timer;
    timer.start();
    rScroll(i);
    const double ms = timer.nsecsElapsed() / 1e6;
    figures.fMean += ms;
    figures.fWorst = std::max(figures.fWorst, ms);
  }
  figures.fMean /= rFrames;
  return figures;
}

void Print(const char *rWhat, const tFiguresR &rFigures, double rAim) {
  std::printf("%-44s mean %6.2f ms  worst %6.2f ms  (aim <= %.0f ms)\n", rWhat, rFigures.fMean,
              rFigures.fWorst, rAim);
}

// A WAV of rSeconds of a 44.1 kHz stereo tone with some noise.
void WriteTrack(const QString &rPath, int rSeconds) {
  const int frames = 44100 * rSeconds;
  QByteArray data(frames * 4, 0);
  uint32_t noise = 12345;
  for (int f = 0; f < frames; ++f) {
    noise = noise * 1103515245u + 12345u;
    const double tone = std::sin(f * 2 * M_PI * 220 / 44100) * 12000;
    const int jitter = int(noise >> 20) - 2048;
    qToLittleEndian<int16_t>(int16_t(tone + jitter), data.data() + 4 * f);
    qToLittleEndian<int16_t>(int16_t(-tone / 2 + jitter), data.data() + 4 * f + 2);
  }
  QByteArray head("RIFF");
  const auto u32 = [&](uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    head.append(b, 4);
  };
  const auto u16 = [&](uint16_t v) {
    char b[2];
    qToLittleEndian(v, b);
    head.append(b, 2);
  };
  u32(36 + data.size());
  head.append("WAVEfmt ");
  u32(16), u16(1), u16(2), u32(44100), u32(44100 * 4), u16(4), u16(16);
  head.append("data");
  u32(data.size());
  QFile file(rPath);
  if (file.open(QIODevice::WriteOnly))
    file.write(head + data);
}
} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("VANTOREL_HOME", home.path().toLocal8Bit());
  QApplication app(argc, argv);
  int frames = 200;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); ++i)
    if (args[i] == "--frames")
      frames = std::max(1, args[i + 1].toInt());

  // Waveform view.
  const QString track = home.filePath("track.wav");
  WriteTrack(track, 180);
  TGraphicSound view;
  view.resize(1600, 120);
  view.SetShowWaveForm(true);
  view.show();
  view.SetFilename(track);
  view.SetActive(true);
  while (!view.Active())
    app.processEvents(QEventLoop::WaitForMoreEvents);
  std::printf("track: %d ms, %d frames, sound buffer window %d frames\n", view.Duration(),
              view.SoundBuffer().FrameCount(), view.SoundBuffer().WindowSize());
  for (double scale : {10.0, 20.0}) {
    view.SetScale(scale);
    view.ScrollToTime(0);
    const int span = view.TotalWidth() - view.width();
    // Scrolls across the whole track, a step each repaint, as a fling does.
    const int step = std::max(1, span / frames);
    const tFiguresR figures =
        Measure(frames, [&](int i) { view.SetPixelOffset((i * step) % std::max(1, span)); });
    Print(scale == 10.0 ? "waveform 1600x120, 10 ms/px, repaint"
                        : "waveform 1600x120, 20 ms/px, repaint",
          figures, scale == 10.0 ? 8 : 16);
  }

  // Photo timeline with 60 photos, one every 3 s.
  TPhotoTimeline timeline;
  timeline.resize(1600, 90);
  timeline.show();
  QImage photo(1024, 683, QImage::Format_RGB32);
  for (int i = 0; i < 60; ++i) {
    photo.fill(QColor::fromHsv(i * 6, 200, 220));
    const QString path = home.filePath(QString("photo%1.jpg").arg(i));
    photo.save(path, "JPG", 90);
    timeline.AddPhoto(i * 3000, path);
  }
  timeline.SetDuration(180000);
  while (!timeline.Project().AllLoaded())
    app.processEvents(QEventLoop::WaitForMoreEvents, 100);
  timeline.SetScale(10.0);
  Print("timeline 1600x90, 60 photos, 10 ms/px",
        Measure(frames, [&](int i) { timeline.SetPixelOffset(i * 3 % 16400); }), 8);
  // Zoomed out until all 60 are in view.
  timeline.SetScale(180000.0 / 1600);
  Print("timeline 1600x90, 60 photos all in view",
        Measure(frames, [&](int i) { timeline.SetPixelOffset(i % 2); }), 8);
  return 0;
}

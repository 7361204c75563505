// Decode benchmark: a 3-minute MP3 decoded through the loader into the sound
// buffer, in seconds of audio per wall second, beside FFmpeg's own command
// line decoding the same file to /dev/null; then the peak memory.
//
// Usage: decode_bench [MUSICFILE] [--minutes N] [--runs N]
// Without a file, a track of N minutes (3) of 44.1 kHz stereo MP3 is made.

#include "media/AudioDecoder.h"
#include "media/LoadBuffer.h"
#include "media/SoundBuffer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {
// For RUSAGE_SELF this is the highest resident size so far and never falls again. For
// RUSAGE_CHILDREN it is that of the largest waited-for child, not a sum over them.
long peakKiB(int rWho) {
  rusage usage{};
  getrusage(rWho, &usage);
  return usage.ru_maxrss; // KiB on Linux
}

// Takes the second field of statm, the resident pages, and counts 4 KiB for each: 2560 pages give
// 10240 KiB. The result is 0 when the file can't be opened or parsed.
long currentKiB() {
  long pages = 0, resident = 0;
  if (FILE *f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(f);
  }
  return resident * 4;
}

// Stands in for the window that the loader reports to. The caller blocks in fLoop.exec() until
// LoadCompleted stores the error text and quits the loop; a quit before exec() has started would
// have no effect.
class tBenchViewC final : public ISoundLoadView {
public:
  QString fFile;
  QString fError;
  int fDuration = 0;
  QEventLoop fLoop;
  QString Filename() const override { return fFile; }
  void SetDuration(int rMs) override { fDuration = rMs; }
  void LoadCompleted(const QString &rError) override {
    fError = rError;
    fLoop.quit();
  }
};

// Waits without a time limit. The exit status is checked beside the code because the code means
// nothing after a crash. The measured time includes starting the process, and it is stored even
// when the command failed.
bool runFfmpeg(const QStringList &rArgs, double *rSeconds = nullptr) {
  QProcess process;
  QElapsedTimer timer;
  timer.start();
  process.start("ffmpeg", QStringList{"-hide_banner", "-nostdin", "-loglevel", "error"} + rArgs);
  const bool ok = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
                  process.exitCode() == 0;
  if (rSeconds)
    *rSeconds = timer.nsecsElapsed() / 1e9;
  if (!ok)
    std::fprintf(stderr, "ffmpeg failed: %s\n", process.readAllStandardError().constData());
  return ok;
}
} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  ShowDecoderMessages(false);
  QString track;
  int minutes = 3, runs = 3;
  // Drops the program name, so a plain argument is the music file. Numbers below 1, and text that
  // is no number (read as 0), become 1.
  const QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == "--minutes" && i + 1 < args.size())
      minutes = std::max(1, args[++i].toInt());
    else if (args[i] == "--runs" && i + 1 < args.size())
      runs = std::max(1, args[++i].toInt());
    else
      track = args[i];
  }
  QTemporaryDir folder;
  // The temporary PCM file goes to the program's folder: keep it here.
  qputenv("VANTOREL_HOME", folder.path().toLocal8Bit());
  if (track.isEmpty()) {
    track = folder.filePath("track.mp3");
    std::printf("making a %d-minute 44.1 kHz stereo MP3...\n", minutes);
    const QString seconds = QString::number(minutes * 60);
    // Mixes a half-volume 440 Hz tone with noise. Both sources get the duration, as they would
    // otherwise run without end.
    if (!runFfmpeg({"-f", "lavfi", "-i",
                    "sine=f=440:d=" + seconds + ",volume=0.5[a];anoisesrc=a=0.2:d=" + seconds +
                        "[b];[a][b]amix=inputs=2",
                    "-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "192k", track}))
      return 1;
  }
  std::printf("track: %s\n", qPrintable(track));
  // Taken after the track is made and before the first load, as the figure to compare the peak
  // with.
  const long baseline = currentKiB();

  double bestOurs = 1e30, bestFfmpeg = 1e30, audioSeconds = 0;
  int frames = 0, windowBytes = 0;
  for (int run = 0; run < runs; ++run) {
    // Each run gets a fresh buffer and view. The loader lives only inside the try block, so it is
    // gone before the time is read and before the two objects it was given are destroyed.
    tSoundBufferC buffer;
    tBenchViewC view;
    view.fFile = track;
    QElapsedTimer timer;
    timer.start();
    try {
      tLoadBufferC loader(view, buffer);
      view.fLoop.exec();
    } catch (const std::exception &error) {
      std::fprintf(stderr, "%s\n", error.what());
      return 1;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // Failures arrive in two ways: as an exception, caught above, or as text handed to
    // LoadCompleted.
    if (!view.fError.isEmpty()) {
      std::fprintf(stderr, "%s\n", qPrintable(view.fError));
      return 1;
    }
    frames = buffer.FrameCount();
    audioSeconds = double(frames) / buffer.SampleRate();
    windowBytes = buffer.WindowSize() * buffer.FrameBytes();
    // Read the whole track back through the window, as playback would.
    std::vector<char> chunk(size_t(44100) * buffer.FrameBytes());
    // Runs after the loader's time was taken, so it doesn't count there, but it does count in the
    // peak memory. The position moves by at least one frame, so a read that returns nothing can't
    // stall the loop.
    for (int at = 0; at < frames;) {
      int count = 44100;
      buffer.Read(at, chunk.data(), count);
      at += std::max(count, 1);
    }
    double ffmpegSeconds = 0;
    // The -y is needed because /dev/null already exists and ffmpeg would refuse to write over it.
    if (!runFfmpeg({"-i", track, "-f", "s16le", "-y", "/dev/null"}, &ffmpegSeconds))
      return 1;
    std::printf("run %d: loader %.3f s (%.0f s/s), ffmpeg %.3f s (%.0f s/s)\n", run + 1, seconds,
                audioSeconds / seconds, ffmpegSeconds, audioSeconds / ffmpegSeconds);
    // The two minima are taken separately and may come from different runs.
    bestOurs = std::min(bestOurs, seconds);
    bestFfmpeg = std::min(bestFfmpeg, ffmpegSeconds);
  }

  std::printf("\naudio: %.1f s, %d frames\n", audioSeconds, frames);
  std::printf("loader into sound buffer:      %8.1f s of audio per wall second (best of %d)\n",
              audioSeconds / bestOurs, runs);
  std::printf("ffmpeg -i track -f s16le null: %8.1f s of audio per wall second (best of %d)\n",
              audioSeconds / bestFfmpeg, runs);
  // A ratio of wall times, so lower is better for the loader: 0.60 s against 0.50 s gives 1.20.
  std::printf("time ratio loader/ffmpeg:      %8.2f (aim: at most 1.20)\n", bestOurs / bestFfmpeg);
  // The track size counts 4 bytes per frame (16-bit stereo): 7938000 frames, or 180 s, give 31007
  // KiB. The product is widened first so that long tracks don't overflow an int.
  std::printf("peak memory: %ld KiB (before decoding %ld KiB; window %d KiB; decoded track %lld "
              "KiB on disk)\n",
              peakKiB(RUSAGE_SELF), baseline, windowBytes / 1024, (long long)frames * 4 / 1024);
  std::printf("peak memory of the ffmpeg commands: %ld KiB\n", peakKiB(RUSAGE_CHILDREN));
  return 0;
}

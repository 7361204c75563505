// vantorel-cli render PROJECT.cpf -o OUT.wmv|OUT.mp4 [--profile local|upload]
//   [--no-effects] [--range START STOP] [--strict]
// Writes a project's video the way the editor's "Make Local Video..." and
// "Make Upload Video..." do: local = 640x480 at 30 fps with the large logo,
// upload = 360x270 at 15 fps with the small one.

#include "Commands.h"
#include "ContentArgs.h"
#include "ProjectLoading.h"

#include "media/SoundBuffer.h"
#include "output/Encoder.h"
#include "output/VideoProfile.h"
#include "project/Project.h"
#include "render/content/Content.h"
#include "render/content/ContentMediaProvider.h"
#include "render/content/Overlays.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <csignal>
#include <cstdio>
#include <stdexcept>

extern "C" {
#include <libavutil/log.h>
}

namespace {

void PrintRenderHelp() {
  std::printf("Usage: vantorel-cli render PROJECT.cpf -o OUT.wmv|OUT.mp4 [--profile local|upload]\n"
              "         [--no-effects] [--range START STOP] [--strict]\n\n"
              "Writes the project's video. .mp4 gives H.264 + AAC; any other name gives\n"
              "ASF (.wmv) with Windows Media Video and Audio.\n"
              "  --profile     local (default): 640x480 at 30 fps, large logo;\n"
              "                upload: 360x270 at 15 fps, small logo\n"
              "  --no-effects  plain photos: no effects, transitions or captions\n"
              "  --range       project times START..STOP in ms (default: the project's\n"
              "                start and stop, or the whole track when unset); a range\n"
              "                past the end of the music is clamped to it, with a warning\n"
              "  --strict      a photo that cannot be loaded is an error (exit 1) before\n"
              "                anything is written; without it the photo is dropped with\n"
              "                a warning\n"
              "Prints one JSON line about the written file, with \"dropped\": the photos\n"
              "left out. Exit status 0 only when the whole file was written.\n");
}

volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void OnStopSignal(int rSignal) {
  gStopSignal = rSignal;
}

// While it lives, SIGINT and SIGTERM stop the render at its next frame
// instead of killing the process, so the writer removes its unfinished file
// on the way out.
class tStopSignalsC {
public:
  tStopSignalsC()
      : fOldInt(std::signal(SIGINT, OnStopSignal)), fOldTerm(std::signal(SIGTERM, OnStopSignal)) {}
  ~tStopSignalsC() {
    std::signal(SIGINT, fOldInt);
    std::signal(SIGTERM, fOldTerm);
  }
  tStopSignalsC(const tStopSignalsC &) = delete;
  tStopSignalsC &operator=(const tStopSignalsC &) = delete;

private:
  using tHandlerF = void (*)(int);
  tHandlerF fOldInt, fOldTerm;
};

struct tStoppedR {};

} // namespace

int RunRender(const QStringList &rArgs) {
  if (rArgs.contains("--help") || rArgs.contains("-h")) {
    PrintRenderHelp();
    return 0;
  }
  tContentArgsR args;
  const QString error = ParseContentArgs(rArgs, eArgOutput | eArgProfile, args);
  if (!error.isEmpty())
    return FailWith("render: " + error);
  if (args.fOutput.isEmpty())
    return FailWith("render: -o OUT.wmv|OUT.mp4 is required");
  // The codecs' own chatter would break the progress bar.
  av_log_set_level(AV_LOG_ERROR);

  try {
    QElapsedTimer clock;
    clock.start();
    tLoadedProjectC loaded(args.fProject, "render", args.fStrict);
    const std::unique_ptr<tContentC> content =
        loaded.BuildContent(args.fOptions, args.fHasRange, args.fStart, args.fStop);
    if (content->SampleCount() <= 0)
      return FailWith("render: the range holds no sound");
    auto provider = std::make_shared<tContentMediaProviderC>(
        *content, OverlayImage(content->Width(), content->Height()));

    const QString output = QFileInfo(args.fOutput).absoluteFilePath();
    tEncoderC encoder(args.fLocal);
    encoder.fFileName = output;
    encoder.fProvider = provider;
    const tSoundBufferC &sound = loaded.SoundBuffer();
    encoder.OnProgress = [&sound](tEncoderC *, int, int rTotal, int rPosition) {
      if (gStopSignal)
        throw tStoppedR{};
      // The producers turn sound they could not read into silence; a video
      // with a silent stretch must not pass for a good one.
      if (const QString error = sound.ReadError(); !error.isEmpty())
        throw std::runtime_error(error.toStdString());
      ReportProgress("Making movie", rTotal > 0 ? double(rPosition) / rTotal : 1.0);
    };
    bool completed = false;
    encoder.OnComplete = [&](tEncoderC *) { completed = true; };
    {
      const tStopSignalsC stopSignals;
      try {
        encoder.Encode();
      } catch (const tStoppedR &) {
        FinishProgress();
        FailWith(QString("render: stopped by signal %1; the unfinished video was removed")
                     .arg(int(gStopSignal)));
        return 128 + gStopSignal; // as a shell reports a process the signal ended
      } catch (...) {
        FinishProgress();
        throw;
      }
    }
    FinishProgress();
    // A signal after the last frame: the file is whole, but the caller
    // asked to stop.
    if (gStopSignal) {
      FailWith(QString("render: stopped by signal %1 after \"%2\" was written")
                   .arg(int(gStopSignal))
                   .arg(output));
      return 128 + gStopSignal;
    }
    if (!completed || !QFileInfo(output).isFile())
      return FailWith(QString("render: \"%1\" was not written").arg(output));

    QJsonObject result;
    result["file"] = output;
    result["container"] = ContainerForFile(output) == eMp4 ? "mp4" : "asf";
    result["profile"] = args.fLocal ? "local" : "upload";
    result["width"] = content->Width();
    result["height"] = content->Height();
    result["frame_rate"] = content->FrameRate();
    result["frames"] = encoder.FramesWritten();
    result["sample_frames"] = encoder.SampleFramesWritten();
    result["duration_ms"] =
        qRound64(double(encoder.SampleFramesWritten()) * 1000.0 / content->SampleRate());
    result["seconds"] = double(clock.elapsed()) / 1000.0;
    result["dropped"] = QJsonArray::fromStringList(loaded.Dropped());
    PrintJsonLine(result);
  } catch (const std::exception &e) {
    return FailWith("render: " + QString::fromUtf8(e.what()));
  }
  return 0;
}

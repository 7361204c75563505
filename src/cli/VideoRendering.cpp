/*
 * Renders one project to a video file and reports on it. The project is loaded, its content built
 * over the wanted range and handed through a media provider to the encoder, whose progress
 * callback is also the way out for signals and sound read errors. Failures end as one line on
 * stderr with status 1, a signal as 128 plus its number, and only a completed file gets the JSON
 * line.
 */
#include "VideoRendering.h"

#include "Commands.h"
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

// A signal handler may portably write only an object of this kind; 0 means no signal has come.
volatile std::sig_atomic_t gStopSignal = 0;

// Only notes the number. Throwing or printing is not allowed in a handler, so the progress
// callback acts on it later.
extern "C" void OnStopSignal(int rSignal) {
  gStopSignal = rSignal;
}

// While it lives, SIGINT and SIGTERM stop the render at its next frame
// instead of killing the process, so the writer removes its unfinished file
// on the way out.
class tStopSignalsC {
public:
  // std::signal returns the handler it replaces, which the destructor puts back.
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

// Not derived from std::exception, so the handler at the end of RenderProjectVideo cannot mistake
// a stop for an ordinary error.
struct tStoppedR {};

} // namespace

int RenderProjectVideo(const QString &rCommand, const tContentArgsR &rArgs) {
  // The codecs' own chatter would break the progress bar.
  av_log_set_level(AV_LOG_ERROR);

  try {
    QElapsedTimer clock;
    clock.start();
    // Checked before loading, so a wrong suffix fails at once and not after all photos and music
    // are decoded.
    if (VideoProfile(rArgs.fProfile).fH264 && ContainerForFile(rArgs.fOutput) != eMp4)
      return FailWith(QString(rCommand + ": --profile %1 writes MP4: the output must end in .mp4")
                          .arg(VideoProfile(rArgs.fProfile).fName));
    // Declared before the content, provider and encoder, and so destroyed after them; the progress
    // callback also refers to its sound buffer.
    tLoadedProjectC loaded(rArgs.fProject, rCommand, rArgs.fStrict);
    const std::unique_ptr<tContentC> content =
        loaded.BuildContent(rArgs.fOptions, rArgs.fHasRange, rArgs.fStart, rArgs.fStop);
    if (content->SampleCount() <= 0)
      return FailWith(rCommand + ": the range holds no sound");
    if ((rArgs.fOptions & eLyrics) && !content->Captions())
      PrintWarning(rCommand, "the project has no readable lyrics file; the video has no captions");
    auto provider = std::make_shared<tContentMediaProviderC>(
        *content, OverlayImage(content->Width(), content->Height()));

    const QString output = QFileInfo(rArgs.fOutput).absoluteFilePath();
    tEncoderC encoder(rArgs.fProfile);
    encoder.fFileName = output;
    encoder.fProvider = provider;
    const tSoundBufferC &sound = loaded.SoundBuffer();
    // What is thrown here leaves through Encode() to the handlers around it. The cast keeps the
    // fraction from being an integer division: 450 of 900 gives 0.5, and a total of 0 counts as
    // finished.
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
      // Covers the encoding alone; the earlier handlers are in force while the project loads and
      // once this block is left.
      const tStopSignalsC stopSignals;
      try {
        encoder.Encode();
      } catch (const tStoppedR &) {
        FinishProgress();
        FailWith(QString(rCommand + ": stopped by signal %1; the unfinished video was removed")
                     .arg(int(gStopSignal)));
        // SIGINT (2) gives 130, SIGTERM (15) gives 143.
        return 128 + gStopSignal; // as a shell reports a process the signal ended
      } catch (...) {
        FinishProgress();
        // Rethrows the same exception, so the outer handler still gets its message.
        throw;
      }
    }
    FinishProgress();
    // A signal after the last frame: the file is whole, but the caller
    // asked to stop.
    if (gStopSignal) {
      FailWith(QString(rCommand + ": stopped by signal %1 after \"%2\" was written")
                   .arg(int(gStopSignal))
                   .arg(output));
      return 128 + gStopSignal;
    }
    // Encode() returning is not taken as success: OnComplete must have run and the file must
    // exist.
    if (!completed || !QFileInfo(output).isFile())
      return FailWith(QString(rCommand + ": \"%1\" was not written").arg(output));

    QJsonObject result;
    result["file"] = output;
    result["container"] = ContainerFor(rArgs.fProfile, output) == eMp4 ? "mp4" : "asf";
    result["profile"] = VideoProfile(rArgs.fProfile).fName;
    result["lyrics"] = content->Captions() != nullptr;
    result["width"] = content->Width();
    result["height"] = content->Height();
    result["frame_rate"] = content->FrameRate();
    result["frames"] = encoder.FramesWritten();
    result["sample_frames"] = encoder.SampleFramesWritten();
    // Length of the sound written: 441000 sample frames at 44100 Hz give 10000 ms. In 32-bit
    // integers the product would overflow within a minute of such sound.
    result["duration_ms"] =
        qRound64(double(encoder.SampleFramesWritten()) * 1000.0 / content->SampleRate());
    // Wall time since the start, loading included.
    result["seconds"] = double(clock.elapsed()) / 1000.0;
    result["dropped"] = QJsonArray::fromStringList(loaded.Dropped());
    PrintJsonLine(result);
  } catch (const std::exception &e) {
    return FailWith(rCommand + ": " + QString::fromUtf8(e.what()));
  }
  return 0;
}

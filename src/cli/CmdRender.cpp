// vantorel-cli render PROJECT.cpf -o OUT.wmv|OUT.mp4 [--profile local|upload]
//   [--no-effects] [--range START STOP]
// Writes a project's video the way the editor's "Make Local Video..." and
// "Make Upload Video..." do: local = 640x480 at 30 fps with the large logo,
// upload = 360x270 at 15 fps with the small one.

#include "Commands.h"
#include "ProjectLoading.h"

#include "output/Encoder.h"
#include "output/VideoProfile.h"
#include "project/Project.h"
#include "render/content/Content.h"
#include "render/content/ContentMediaProvider.h"
#include "render/content/Overlays.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <cstdio>
#include <stdexcept>

extern "C" {
#include <libavutil/log.h>
}

namespace {

void PrintRenderHelp() {
  std::printf("Usage: vantorel-cli render PROJECT.cpf -o OUT.wmv|OUT.mp4 [--profile local|upload]\n"
              "         [--no-effects] [--range START STOP]\n\n"
              "Writes the project's video. .mp4 gives H.264 + AAC; any other name gives\n"
              "ASF (.wmv) with Windows Media Video and Audio.\n"
              "  --profile     local (default): 640x480 at 30 fps, large logo;\n"
              "                upload: 360x270 at 15 fps, small logo\n"
              "  --no-effects  plain photos: no effects, transitions or captions\n"
              "  --range       project times START..STOP in ms (default: the project's\n"
              "                start and stop, or the whole track when unset)\n"
              "Prints one JSON line about the written file. Exit status 0 only when the\n"
              "whole file was written.\n");
}

bool ToInt(const QString &rText, int &rValue) {
  bool ok = false;
  rValue = rText.toInt(&ok);
  return ok;
}

struct tRenderArgsR {
  QString fProject, fOutput;
  bool fLocal = true, fNoEffects = false, fHasRange = false;
  int fStart = 0, fStop = 0;
};

QString ParseRenderArgs(const QStringList &rArgs, tRenderArgsR &rResult) {
  for (int i = 0; i < rArgs.size(); ++i) {
    const QString &arg = rArgs[i];
    const bool hasValue = i + 1 < rArgs.size();
    if (arg == "-o") {
      if (!hasValue || rArgs[i + 1].isEmpty())
        return "-o needs an output file";
      rResult.fOutput = rArgs[++i];
    } else if (arg == "--profile") {
      if (!hasValue || (rArgs[i + 1] != "local" && rArgs[i + 1] != "upload"))
        return "--profile must be local or upload";
      rResult.fLocal = rArgs[++i] == "local";
    } else if (arg == "--no-effects") {
      rResult.fNoEffects = true;
    } else if (arg == "--range") {
      if (i + 2 >= rArgs.size() || !ToInt(rArgs[i + 1], rResult.fStart) ||
          !ToInt(rArgs[i + 2], rResult.fStop))
        return "--range needs START and STOP in ms";
      if (rResult.fStart < 0 || rResult.fStop <= rResult.fStart)
        return "--range needs 0 <= START < STOP";
      rResult.fHasRange = true;
      i += 2;
    } else if (arg.startsWith('-') && arg.size() > 1) {
      return QString("unknown option \"%1\"").arg(arg);
    } else if (rResult.fProject.isEmpty()) {
      rResult.fProject = arg;
    } else {
      return QString("unexpected argument \"%1\"").arg(arg);
    }
  }
  if (rResult.fProject.isEmpty())
    return "no project file given";
  if (rResult.fOutput.isEmpty())
    return "-o OUT.wmv|OUT.mp4 is required";
  return {};
}

} // namespace

int RunRender(const QStringList &rArgs) {
  if (rArgs.contains("--help") || rArgs.contains("-h")) {
    PrintRenderHelp();
    return 0;
  }
  tRenderArgsR args;
  const QString error = ParseRenderArgs(rArgs, args);
  if (!error.isEmpty())
    return FailWith("render: " + error);
  // The codecs' own chatter would break the progress bar.
  av_log_set_level(AV_LOG_ERROR);

  try {
    QElapsedTimer clock;
    clock.start();
    tLoadedProjectC loaded(args.fProject);
    // As the editor: local = eLarge, upload = no size option.
    tContentOptions options = args.fLocal ? tContentOptions(eLarge) : tContentOptions(0);
    if (args.fNoEffects)
      options |= eNoEffects;
    const std::unique_ptr<tContentC> content =
        loaded.BuildContent(options, args.fHasRange, args.fStart, args.fStop);
    if (content->SampleCount() <= 0)
      return FailWith("render: the range holds no sound");
    auto provider = std::make_shared<tContentMediaProviderC>(
        *content, OverlayImage(content->Width(), content->Height()));

    const QString output = QFileInfo(args.fOutput).absoluteFilePath();
    tEncoderC encoder(args.fLocal);
    encoder.fFileName = output;
    encoder.fProvider = provider;
    encoder.OnProgress = [](tEncoderC *, int, int rTotal, int rPosition) {
      ReportProgress("Making movie", rTotal > 0 ? double(rPosition) / rTotal : 1.0);
    };
    bool completed = false;
    encoder.OnComplete = [&](tEncoderC *) { completed = true; };
    try {
      encoder.Encode();
    } catch (...) {
      FinishProgress();
      throw;
    }
    FinishProgress();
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
    PrintJsonLine(result);
  } catch (const std::exception &e) {
    return FailWith("render: " + QString::fromUtf8(e.what()));
  }
  return 0;
}

// vantorel-cli content-info PROJECT.cpf [--size large|medium|small] [--fast]
//   [--no-effects] [--range START STOP] [--strict]
// Builds the content as the editor would and lists its format and producers
// as one JSON object.

#include "Commands.h"
#include "ContentArgs.h"
#include "ProjectLoading.h"

#include "render/content/Content.h"
#include "render/producers/FadeSound.h"
#include "render/producers/StaticSound.h"

#include <QJsonArray>
#include <cstdio>
#include <stdexcept>

namespace {
void PrintContentInfoHelp() {
  std::printf(
      "Usage: vantorel-cli content-info PROJECT.cpf [--size large|medium|small]\n"
      "         [--fast] [--no-effects] [--range START STOP] [--strict]\n\n"
      "Prints {\"width\", \"height\", \"frameRate\", \"sampleRate\", \"channels\",\n"
      "        \"bitsPerSample\", \"sampleCount\", \"frames\": [{\"start\", \"stop\", \"kind\"}],\n"
      "        \"transitions\": [...], \"sounds\": [{\"start\", \"stop\", \"fromGain\", "
      "\"toGain\"}]}.\n"
      "Options as for 'vantorel-cli frame' (size large by default).\n");
}

// Serves both the frames and the transitions, in list order. Times are in ms and the stop is
// inclusive: start 0 with stop 999 covers 1000 ms.
QJsonArray FrameList(const tIntegerListC<tContentC::tFrameEntryR> &rList) {
  QJsonArray list;
  for (int i = 0; i < rList.Count(); ++i) {
    const auto &entry = rList.Values(i);
    list.append(QJsonObject{{"start", entry.fProducer->GetStartTime()},
                            {"stop", entry.fProducer->GetStopTime()},
                            {"kind", entry.fKind}});
  }
  return list;
}

// Spans here count sample frames, not ms as in FrameList, again with an inclusive stop: 0 to 44099
// is one second at 44100 Hz.
QJsonArray SoundList(const tIntegerListC<ISoundProducerP> &rList) {
  QJsonArray list;
  for (int i = 0; i < rList.Count(); ++i) {
    const ISoundProducerP &producer = rList.Values(i);
    // A producer that is not a tFadeSoundC is listed with gain 1 at both ends, so the two gain
    // fields are present in every entry.
    double from = 1.0, to = 1.0;
    if (const auto *fade = dynamic_cast<const tFadeSoundC *>(producer.get())) {
      from = fade->FromGain();
      to = fade->ToGain();
    }
    list.append(QJsonObject{{"start", producer->GetStartSample()},
                            {"stop", producer->GetStopSample()},
                            {"fromGain", from},
                            {"toGain", to}});
  }
  return list;
}
} // namespace

// Parses the arguments, loads the project, builds its content and prints the description. Returns
// 0 on success, and 1 with a single line on stderr for bad arguments or a std::exception.
int RunContentInfo(const QStringList &rArgs) {
  if (rArgs.contains("--help") || rArgs.contains("-h")) {
    PrintContentInfoHelp();
    return 0;
  }
  tContentArgsR args;
  // The parser reports through its return value: an empty string means args is filled in, and
  // other text is the message to show.
  const QString error = ParseContentArgs(rArgs, eArgFrameSize, args);
  if (!error.isEmpty())
    return FailWith("content-info: " + error);
  try {
    // Declared before content, so the project is destroyed after the content built from it.
    tLoadedProjectC loaded(args.fProject, "content-info", args.fStrict);
    const std::unique_ptr<tContentC> content =
        loaded.BuildContent(args.fOptions, args.fHasRange, args.fStart, args.fStop);
    // The whole object is put together before PrintJsonLine is called, so an exception from a
    // producer or getter leaves stdout empty instead of holding half a line.
    PrintJsonLine(QJsonObject{{"width", content->Width()},
                              {"height", content->Height()},
                              {"frameRate", content->FrameRate()},
                              {"sampleRate", content->SampleRate()},
                              {"channels", content->Channels()},
                              {"bitsPerSample", content->BitsPerSample()},
                              {"sampleCount", content->SampleCount()},
                              {"frames", FrameList(content->Frames())},
                              {"transitions", FrameList(content->Transitions())},
                              {"sounds", SoundList(content->Sounds())}});
  } catch (const std::exception &e) {
    return FailWith("content-info: " + QString::fromUtf8(e.what()));
  }
  return 0;
}

// vantorel-cli frame PROJECT.cpf --time MS [--size large|medium|small]
//   [--fast] [--no-effects] [--range START STOP] [--strict] -o OUT.png|OUT.ppm
// Renders the frame that the content's media provider gives at a content
// time, with the frame size's overlay logo, exactly as the editor shows it.

#include "Commands.h"
#include "ContentArgs.h"
#include "ProjectLoading.h"

#include "render/content/Content.h"
#include "render/content/ContentMediaProvider.h"
#include "render/content/Overlays.h"

#include <QFileInfo>
#include <QImage>
#include <cstdio>
#include <stdexcept>

namespace {
// Turns one content time into an image file. RunFrame parses the arguments and refuses a missing
// time, a missing output or an unsupported suffix; after that it loads the project, builds its
// content for the requested options and range, and asks a media provider for the frame.
// Command-line faults return before the try block, while faults thrown during loading or rendering
// are caught at its end; both finish in FailWith with the same "frame: " prefix.
void PrintFrameHelp() {
  std::printf("Usage: vantorel-cli frame PROJECT.cpf --time MS [--size large|medium|small]\n"
              "         [--fast] [--no-effects] [--range START STOP] [--strict]\n"
              "         -o OUT.png|OUT.ppm\n\n"
              "Renders the frame at content time MS (ms from the start of the range).\n"
              "  --size        large 640x480 (default), medium 560x420, small 360x270;\n"
              "                each with its overlay logo\n"
              "  --fast        the real-time preview's rendering\n"
              "  --no-effects  plain photos: no effects, transitions or captions\n"
              "  --range       project times START..STOP in ms (default: the project's\n"
              "                start and stop, or the whole track when unset); a range\n"
              "                past the end of the music is clamped to it, with a warning\n"
              "  --strict      a photo that cannot be loaded is an error (exit 1) before\n"
              "                anything is written; without it the photo is dropped with\n"
              "                a warning\n");
}
} // namespace

int RunFrame(const QStringList &rArgs) {
  if (rArgs.contains("--help") || rArgs.contains("-h")) {
    PrintFrameHelp();
    return 0;
  }
  tContentArgsR args;
  const QString error = ParseContentArgs(rArgs, eArgFrameSize | eArgOutput, args);
  if (!error.isEmpty())
    return FailWith("frame: " + error);
  // fTime is dereferenced in the GetFrame call below, so an absent value has to be turned away
  // here.
  if (!args.fTime)
    return FailWith("frame: --time MS is required");
  if (args.fOutput.isEmpty())
    return FailWith("frame: -o OUT.png|OUT.ppm is required");
  // Lower-casing lets OUT.PNG through as png. Because the check leaves only two suffixes, the save
  // below can treat whatever is not png as PPM.
  const QString suffix = QFileInfo(args.fOutput).suffix().toLower();
  if (suffix != "png" && suffix != "ppm")
    return FailWith("frame: the output must end in .png or .ppm");

  try {
    tLoadedProjectC loaded(args.fProject, "frame", args.fStrict);
    const std::unique_ptr<tContentC> content =
        loaded.BuildContent(args.fOptions, args.fHasRange, args.fStart, args.fStop);
    // The overlay is picked by the size of the content actually built, which keeps logo and frame
    // matched for each --size.
    const tContentMediaProviderC provider(*content,
                                          OverlayImage(content->Width(), content->Height()));
    QImage frame;
    provider.GetFrame(*args.fTime, frame);
    // QImage::save reports failure by returning false rather than by throwing, so the catch below
    // would not notice it.
    if (!frame.save(args.fOutput, suffix == "png" ? "PNG" : "PPM"))
      return FailWith(QString("frame: cannot write \"%1\"").arg(args.fOutput));
  } catch (const std::exception &e) {
    return FailWith("frame: " + QString::fromUtf8(e.what()));
  }
  return 0;
}

// vantorel-cli render PROJECT.cpf -o OUT.wmv|OUT.mp4
//   [--profile local|upload|hd|fullhd|portrait|square] [--lyrics] [--no-effects]
//   [--range START STOP] [--strict]
// Writes a project's video the way the editor's "Make Local Video..." and
// "Make Upload Video..." do: local = 640x480 at 30 fps with the large logo,
// upload = 360x270 at 15 fps with the small one.

#include "Commands.h"
#include "ContentArgs.h"
#include "VideoRendering.h"

#include <cstdio>

namespace {

void PrintRenderHelp() {
  std::printf("Usage: vantorel-cli render PROJECT.cpf -o OUT.wmv|OUT.mp4\n"
              "         [--profile local|upload|hd|fullhd|portrait|square] [--lyrics]\n"
              "         [--no-effects] [--range START STOP] [--strict]\n\n"
              "Writes the project's video. .mp4 gives H.264 + AAC; any other name gives\n"
              "ASF (.wmv) with Windows Media Video and Audio.\n"
              "  --profile     local (default): 640x480 at 30 fps, large logo;\n"
              "                upload: 360x270 at 15 fps, small logo;\n"
              "                hd 1280x720, fullhd 1920x1080, portrait 1080x1920,\n"
              "                square 1080x1080: 30 fps, H.264 + AAC, always .mp4\n"
              "  --lyrics      the track's lyrics as karaoke captions (also shown without\n"
              "                it when the project asks for them)\n"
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
  return RenderProjectVideo("render", args);
}

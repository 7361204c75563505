// vantorel-cli track-files MUSICFILE: the beat map and lyrics found for a
// music file in the program's metadata folder.

#include "Commands.h"
#include "media/TrackFiles.h"

#include <cstdio>

int RunTrackFiles(const QStringList &rArgs) {
  if (rArgs.size() == 1 && rArgs[0] == "--help") {
    std::printf("Usage: vantorel-cli track-files MUSICFILE\n"
                "Prints {\"mapFile\", \"lyricsFile\"} (empty when not found) from the\n"
                "metadata folder of the program's folder ($VANTOREL_HOME).\n");
    return 0;
  }
  if (rArgs.size() != 1)
    return FailWith("usage: vantorel-cli track-files MUSICFILE");
  const tTrackFilesR found = FindTrackFiles(rArgs[0]);
  PrintJsonLine(QJsonObject{{"mapFile", found.fMapFile}, {"lyricsFile", found.fLyricsFile}});
  return 0;
}

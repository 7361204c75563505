// vantorel-cli beatmap-detect MUSIC [-o OUT.czm] [--density beat|bar|2bars|SECONDSs]
// Makes a beat map for music that has none: every beat as a marker, photo
// positions on strong beats.

#include "BeatMapDetection.h"
#include "Commands.h"

#include "media/AudioDecoder.h"

#include <QJsonObject>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {
void PrintHelp() {
  std::printf(
      "Usage: vantorel-cli beatmap-detect MUSIC [-o OUT.czm] [--density "
      "beat|bar|2bars|SECONDSs]\n\n"
      "Finds the beats, the metre and the bar starts of a music file and writes a beat\n"
      "map (.czm): every beat as a marker, and photo positions (type 1) on bar starts,\n"
      "never closer than 1.5 s.\n"
      "  -o         where to write (default: the program's metadata folder under the\n"
      "             music file's name and a key of its content, where the editor\n"
      "             looks for it)\n"
      "  --density  beat, bar, 2bars, or SECONDSs: the bar start closest to every\n"
      "             SECONDS seconds (default 4s)\n"
      "Prints {\"file\", \"bpm\", \"beats\", \"meter\", \"downbeats\", \"photo_markers\"}.\n");
}
} // namespace

// Arguments are checked in full before any decoding starts, and each mistake returns through
// FailWith at once. Only the detection itself can end in the catch block below.
int RunBeatmapDetect(const QStringList &rArgs) {
  // Looked for anywhere in the list and before parsing, so a request for help wins over a mistake
  // elsewhere on the line.
  if (rArgs.contains("--help") || rArgs.contains("-h")) {
    PrintHelp();
    return 0;
  }
  QString music, output;
  // Keeps its default unless --density is given; a repeated option replaces the earlier value.
  tPhotoDensityR density;
  for (int i = 0; i < rArgs.size(); ++i) {
    const QString &arg = rArgs[i];
    if (arg == "-o" || arg == "--density") {
      if (i + 1 >= rArgs.size())
        return FailWith(QString("beatmap-detect: %1 needs a value").arg(arg));
      // Steps past the value so that the loop doesn't see it again: in "song.mp3 --density 2bars",
      // i goes from 1 to 2 here and the loop then ends at 3. A value may therefore start with a
      // dash.
      const QString value = rArgs[++i];
      if (arg == "-o") {
        output = value;
      } else if (const auto parsed = tPhotoDensityR::Parse(value)) {
        density = *parsed;
      } else {
        return FailWith(QString("beatmap-detect: bad --density \"%1\" (beat, bar, 2bars or "
                                "SECONDSs such as 4s)")
                            .arg(value));
      }
    } else if (arg.startsWith('-') && arg.size() > 1) {
      // A lone "-" has size 1, so it doesn't land here but is taken as the music name below.
      return FailWith(QString("beatmap-detect: unknown option \"%1\"").arg(arg));
    } else if (music.isEmpty()) {
      music = arg;
    } else {
      return FailWith("beatmap-detect: only one music file");
    }
  }
  if (music.isEmpty())
    return FailWith("beatmap-detect: no music file given; see vantorel-cli beatmap-detect --help");
  // FFmpeg's own lines would break the one-line errors.
  ShowDecoderMessages(false);
  try {
    // Without -o, output is still empty here; the path really written comes back in map.fFile,
    // which is why that is printed and not output.
    const tDetectedMapR map = DetectAndSaveBeatMapWithProgress(music, output, density);
    // The tempo is rounded to one decimal: 123.456 becomes 1234.56, then 1235, then 123.5.
    PrintJsonLine(QJsonObject{{"file", map.fFile},
                              {"bpm", std::round(map.fBpm * 10.0) / 10.0},
                              {"beats", map.fBeats},
                              {"meter", map.fMeter},
                              {"downbeats", map.fDownbeats},
                              {"photo_markers", map.fPhotoMarkers}});
  } catch (const std::exception &e) {
    return FailWith("beatmap-detect: " + QString::fromUtf8(e.what()));
  }
  return 0;
}

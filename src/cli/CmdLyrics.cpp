// vantorel-cli lyrics FILE.kml: the karaoke prompts with their end times, as
// JSON.

#include "Commands.h"
#include "media/KMLParser.h"

#include <QJsonArray>
#include <cstdio>
#include <stdexcept>

// Loads one KML file, completes its prompt times and prints the prompts as a single JSON object in
// the parser's order; a file that fails to load ends in FailWith and prints no JSON.
int RunLyrics(const QStringList &rArgs) {
  if (rArgs.size() == 1 && rArgs[0] == "--help") {
    std::printf("Usage: vantorel-cli lyrics FILE.kml\n"
                "Prints {\"prompts\": [{\"time\", \"duration\", \"end\", \"text\"}, ...]}.\n");
    return 0;
  }
  if (rArgs.size() != 1)
    return FailWith("usage: vantorel-cli lyrics FILE.kml");
  tKMLParserC parser;
  try {
    parser.Load(rArgs[0]);
  } catch (const std::exception &error) {
    return FailWith(QString::fromUtf8(error.what()));
  }
  // Has to run after Load and before the loop, which copies each prompt's times as they stand
  // then.
  parser.FinishTimes();
  QJsonArray prompts;
  const auto &list = parser.Prompts();
  // A file without prompts still prints its line, with an empty array.
  for (int i = 0; i < list.Count(); ++i) {
    const tPromptC &prompt = *list.Values(i);
    prompts.append(QJsonObject{{"time", prompt.fTime},
                               {"duration", prompt.fDuration},
                               {"end", prompt.fEnd},
                               {"text", prompt.fSyllable}});
  }
  PrintJsonLine(QJsonObject{{"prompts", prompts}});
  return 0;
}

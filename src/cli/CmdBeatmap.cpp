// vantorel-cli beatmap FILE.czm: the markers the beat map puts in the
// ruler's list (sorted, one marker per time), as JSON.

#include "Commands.h"
#include "media/BeatMap.h"
#include "media/MessageBox.h"

#include <QJsonArray>
#include <cstdio>

namespace {
class tCollectC final : public IMessageBox {
public:
  void ShowMessage(const QString &rText) override { fMessages << rText; }
  QStringList fMessages;
};
} // namespace

int RunBeatmap(const QStringList &rArgs) {
  if (rArgs.size() == 1 && rArgs[0] == "--help") {
    std::printf("Usage: vantorel-cli beatmap FILE.czm\n"
                "Prints {\"markers\": [[time, type], ...]} in list order.\n");
    return 0;
  }
  if (rArgs.size() != 1)
    return FailWith("usage: vantorel-cli beatmap FILE.czm");
  tIntegerListC<int> markers; // the ruler's list: sorted, no duplicates
  tCollectC messages;
  LoadBeatMap(rArgs[0], markers, &messages);
  QJsonArray list;
  for (int i = 0; i < markers.Count(); ++i)
    list.append(QJsonArray{markers.Keys(i), markers.Values(i)});
  // The markers read before an error are printed as well.
  PrintJsonLine(QJsonObject{{"markers", list}});
  for (const QString &message : messages.fMessages)
    FailWith(message);
  return messages.fMessages.isEmpty() ? 0 : 1;
}

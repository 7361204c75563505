#include "BeatMap.h"

#include "MessageBox.h"
#include "XmlFile.h"
#include "project/XmlText.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>
#include <vector>

namespace {
// A map whose document element is not a beat map's.
struct tNotAMapR {};

void readMarkers(const QString &rPath, tIntegerListC<int> &rMarkers) {
  const QDomDocument document = ReadXmlFile(rPath);
  const QDomElement root = document.documentElement();
  if (root.tagName() != QLatin1String("CadenzMap"))
    throw tNotAMapR{};
  // Collected first and added in one go: a hostile file's order, e.g.
  // descending or shuffled, then costs one sort, not a shift per marker.
  std::vector<tIntegerListC<int>::tEntryR> markers;
  for (QDomElement marker = root.firstChildElement(); !marker.isNull();
       marker = marker.nextSiblingElement()) {
    if (marker.tagName() != QLatin1String("Marker"))
      continue;
    const int time = XmlElementInt(marker, -1);
    const int type = XmlToInt(marker.attribute("type"), eBeatMarker);
    // -1 is also what an unreadable time reads as: both are skipped.
    if (time != -1)
      markers.push_back({time, type});
  }
  rMarkers.AddAll(std::move(markers));
}
} // namespace

namespace {
// "the beat map holiday.czm", or for a map the editor found itself, kept
// under a key of the song's content, "the beat map found for holiday": the
// key means nothing to a person.
QString ShownMap(const QString &rPath) {
  static const QRegularExpression detected(QStringLiteral("^(.*)-[0-9a-f]{16}\\.czm$"));
  const QString name = QFileInfo(rPath).fileName();
  const QRegularExpressionMatch match = detected.match(name);
  return match.hasMatch() ? QStringLiteral("the beat map found for %1").arg(match.captured(1))
                          : QStringLiteral("the beat map %1").arg(name);
}
} // namespace

void LoadBeatMap(const QString &rPath, tIntegerListC<int> &rMarkers, IMessageBox *rMessages) {
  rMarkers.Clear();
  QString reason;
  try {
    readMarkers(rPath, rMarkers);
    return;
  } catch (const tNotAMapR &) {
    reason = QStringLiteral("it is not a beat map");
  } catch (const tXmlFileErrorC &rError) {
    reason = rError.Reason();
  } catch (const std::exception &rError) {
    reason = QString::fromUtf8(rError.what());
  }
  (rMessages ? *rMessages : CurrentMessageBox())
      .ShowMessage(QStringLiteral("Could not read %1: %2; the music is shown without beats.")
                       .arg(ShownMap(rPath), reason));
}

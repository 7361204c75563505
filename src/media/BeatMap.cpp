#include "BeatMap.h"

#include "MessageBox.h"
#include "XmlFile.h"
#include "project/XmlText.h"

#include <QFileInfo>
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
      .ShowMessage(QStringLiteral("Could not read the beat map %1: %2; the music is shown "
                                  "without beats.")
                       .arg(QFileInfo(rPath).fileName(), reason));
}

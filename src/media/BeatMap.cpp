#include "BeatMap.h"

#include "MessageBox.h"
#include "XmlFile.h"
#include "project/XmlText.h"

#include <stdexcept>
#include <vector>

namespace {
void readMarkers(const QString &rPath, tIntegerListC<int> &rMarkers) {
  const QDomDocument document = ReadXmlFile(rPath);
  const QDomElement root = document.documentElement();
  if (root.tagName() != QLatin1String("CadenzMap"))
    throw std::runtime_error("expected \"CadenzMap\" node, not found");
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
  try {
    readMarkers(rPath, rMarkers);
  } catch (const std::exception &error) {
    (rMessages ? *rMessages : CurrentMessageBox()).ShowMessage(QString::fromUtf8(error.what()));
  }
}

#include "BeatMap.h"

#include "MessageBox.h"
#include "XmlFile.h"
#include "project/XmlText.h"

#include <stdexcept>

namespace {
void readMarkers(const QString &rPath, tIntegerListC<int> &rMarkers) {
  const QDomDocument document = ReadXmlFile(rPath);
  const QDomElement root = document.documentElement();
  if (root.tagName() != QLatin1String("CadenzMap"))
    throw std::runtime_error("expected \"CadenzMap\" node, not found");
  for (QDomElement marker = root.firstChildElement(); !marker.isNull();
       marker = marker.nextSiblingElement()) {
    if (marker.tagName() != QLatin1String("Marker"))
      continue;
    const int time = XmlElementInt(marker, -1);
    const int type = XmlToInt(marker.attribute("type"), eBeatMarker);
    // -1 is also what an unreadable time reads as: both are skipped.
    if (time != -1)
      rMarkers.Add(time, type);
  }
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

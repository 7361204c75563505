/*
 * Writes a marker list out as XML, one element per marker in list order, through a QSaveFile that
 * touches the target only at the final commit.
 */
#include "BeatMapWriter.h"

#include "BeatMap.h"

#include <QSaveFile>
#include <QXmlStreamWriter>
#include <stdexcept>

void SaveBeatMap(const QString &rPath, const tIntegerListC<int> &rMarkers) {
  QSaveFile file(rPath);
  const auto fail = [&](const QString &rReason) {
    throw std::runtime_error(QString("cannot write \"%1\": %2").arg(rPath, rReason).toStdString());
  };
  if (!file.open(QIODevice::WriteOnly))
    fail(file.errorString());
  QXmlStreamWriter xml(&file);
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(-1); // one tab per level, as the library's maps
  xml.writeStartDocument();
  xml.writeStartElement(QStringLiteral("CadenzMap"));
  for (int i = 0; i < rMarkers.Count(); ++i) {
    xml.writeStartElement(QStringLiteral("Marker"));
    // A plain beat is a marker without a type.
    if (rMarkers.Values(i) != eBeatMarker)
      xml.writeAttribute(QStringLiteral("type"), QString::number(rMarkers.Values(i)));
    xml.writeCharacters(QString::number(rMarkers.Keys(i)));
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeEndDocument();
  if (xml.hasError())
    fail(file.errorString());
  // Until here the text sits in a temporary file. A throw from any earlier step destroys the
  // QSaveFile uncommitted, which leaves an existing file at rPath as it was.
  if (!file.commit())
    fail(file.errorString());
}

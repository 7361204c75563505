/*
 * Holds a caption's text, position and size, saves and restores them as XML, and builds the
 * producer that draws the caption over the frames beneath it. The registry receives a factory for
 * empty captions, which ReadXml can then fill in.
 */
#include "render/kinds/TextOverlay.h"

#include "project/XmlText.h"
#include "project/kinds/KindRegistry.h"
#include "render/kinds/TextOverlayProducer.h"

#include <QJsonObject>

void tTextOverlayC::WriteXml(QString &rOut, int rDepth) const {
  XmlAppendLine(rOut, rDepth, QStringLiteral("<Overlay type=\"text_overlay\">"));
  XmlAppendElement(rOut, rDepth + 1, QStringLiteral("Position"), int(fPosition));
  XmlAppendElement(rOut, rDepth + 1, QStringLiteral("Size"), int(fSize));
  XmlAppendElement(rOut, rDepth + 1, QStringLiteral("Text"), fText);
  XmlAppendLine(rOut, rDepth, QStringLiteral("</Overlay>"));
}

// Numbers keep only their low 8 bits, so 257 becomes 1. Values outside the named ones are stored
// as they are; the producer draws them at the bottom for position and at medium for size. Absent
// elements leave their fields unchanged.
void tTextOverlayC::ReadXml(const QDomElement &rElement) {
  for (QDomElement child = rElement.firstChildElement(); !child.isNull();
       child = child.nextSiblingElement()) {
    const QString name = child.tagName();
    if (name == QLatin1String("Position"))
      fPosition = quint8(XmlElementInt(child, 0));
    else if (name == QLatin1String("Size"))
      fSize = quint8(XmlElementInt(child, 0));
    else if (name == QLatin1String("Text"))
      fText = XmlElementText(child);
  }
}

QJsonObject tTextOverlayC::SettingsJson() const {
  return QJsonObject{{QStringLiteral("type"), TypeName()},
                     {QStringLiteral("position"), int(fPosition)},
                     {QStringLiteral("size"), int(fSize)},
                     {QStringLiteral("text"), fText}};
}

std::unique_ptr<tOverlayC> tTextOverlayC::Clone() const {
  // Copies the base part too, including fEvent, which is why the next line has to clear it.
  auto copy = std::make_unique<tTextOverlayC>(*this);
  copy->fEvent = nullptr; // the new owner's setter sets it
  return copy;
}

IFrameProducerP tTextOverlayC::CreateProducer(int rStart, int rStop, int rWidth, int rHeight,
                                              IFrameProducerP rUnder, bool rFast) const {
  // The producer lays the text out in its constructor, so a changed setting needs a new producer.
  return std::make_shared<tTextOverlayProducerC>(rStart, rStop, rWidth, rHeight, rFast,
                                                 std::move(rUnder), fPosition, fSize, fText);
}

void RegisterTextOverlay() {
  tOverlayClassR descriptor;
  descriptor.fTypeName = tTextOverlayC::TypeNameS();
  descriptor.fDisplayName = tTextOverlayC::DisplayNameS();
  descriptor.fCreate = []() -> std::unique_ptr<tOverlayC> {
    return std::make_unique<tTextOverlayC>();
  };
  RegisterOverlay(descriptor);
}

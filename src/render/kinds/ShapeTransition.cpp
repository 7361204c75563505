/*
 * Holds a shape reveal as two byte settings, shape and direction, and carries them to and from
 * XML, into JSON and into the producer that draws the frames. RegisterShapeTransition gives the
 * registry the type name, the captions as preset names and two creators, one for a default object
 * and one for a preset. FitTiming ignores the settings and works from the previous photo's
 * duration alone.
 */
#include "render/kinds/ShapeTransition.h"

#include "project/XmlText.h"
#include "project/kinds/KindRegistry.h"
#include "render/kinds/ShapeTransitionMasks.h"
#include "render/kinds/ShapeTransitionProducer.h"

QString tShapeTransitionC::TypeName() const {
  return QString::fromLatin1(kTypeName);
}

QString tShapeTransitionC::DisplayName() const {
  return ClassDisplayName();
}

void tShapeTransitionC::WriteXml(QString &rOut, int rDepth) const {
  // The type is spelled out here and has to stay equal to kTypeName, under which the kind is
  // registered.
  XmlAppendLine(rOut, rDepth, QStringLiteral("<Transition type=\"Shape_transition\">"));
  XmlAppendElement(rOut, rDepth + 1, QStringLiteral("Shape"), int(fShape));
  XmlAppendElement(rOut, rDepth + 1, QStringLiteral("Direction"), int(fDirection));
  XmlAppendLine(rOut, rDepth, QStringLiteral("</Transition>"));
}

void tShapeTransitionC::ReadXml(const QDomElement &rElement) {
  // Unknown elements are skipped, a missing one leaves its setting as it was, and of duplicates
  // the last wins.
  for (QDomElement child = rElement.firstChildElement(); !child.isNull();
       child = child.nextSiblingElement()) {
    // The settings are bytes: a larger number keeps its low 8 bits.
    if (child.tagName() == QLatin1String("Shape"))
      fShape = std::uint8_t(XmlElementInt(child, 0));
    else if (child.tagName() == QLatin1String("Direction"))
      fDirection = std::uint8_t(XmlElementInt(child, 0));
  }
}

QJsonObject tShapeTransitionC::SettingsJson() const {
  return QJsonObject{{QStringLiteral("type"), TypeName()},
                     {QStringLiteral("shape"), int(fShape)},
                     {QStringLiteral("direction"), int(fDirection)}};
}

std::unique_ptr<tTransitionC> tShapeTransitionC::Clone() const {
  auto copy = std::make_unique<tShapeTransitionC>(*this);
  copy->fEvent = nullptr; // the new owner's setter sets it
  return copy;
}

IFrameProducerP tShapeTransitionC::CreateProducer(int rStart, int rStop, int rWidth, int rHeight,
                                                  IFrameProducerP rFrom, IFrameProducerP rTo,
                                                  bool rFast) const {
  // Direction comes before shape, and both are bytes, so swapping them would still compile.
  // Neither is range-checked here: the producer treats any direction but 1 as opening in, and
  // ShapeMask turns an unknown shape into the circle.
  return std::make_shared<tShapeTransitionProducerC>(
      std::move(rFrom), std::move(rTo), rStart, rStop, rWidth, rHeight, rFast, fDirection, fShape);
}

void tShapeTransitionC::FitTiming(int rPrevDuration, int, int &rStart, int &rLength) const {
  // Always ends when the new photo's time begins; the shorter the previous
  // photo was shown, the shorter the reveal, down to a cut.
  if (rPrevDuration >= 2000) {
    rStart -= 1500;
    rLength = 1500;
  } else if (rPrevDuration >= 1500) {
    // Start moves back by exactly the length, which keeps the end in place: with a previous
    // duration of 1700, a start of 10000 becomes 9000 with length 1000.
    rStart -= 1000;
    rLength = 1000;
  } else if (rPrevDuration >= 1000) {
    rStart -= 500;
    rLength = 500;
  } else {
    // The start stays untouched, so the cut falls on it.
    rLength = 0;
  }
}

QString tShapeTransitionC::ClassDisplayName() {
  return QStringLiteral("Shape");
}

QStringList tShapeTransitionC::PresetNames() {
  QStringList names;
  // The list position is the shape number that CreatePreset expects.
  for (int i = 0; i < kShapeCount; ++i)
    names << ShapeCaption(i);
  return names;
}

std::unique_ptr<tTransitionC> tShapeTransitionC::CreatePreset(int rPreset) {
  auto kind = std::make_unique<tShapeTransitionC>();
  // An unknown preset falls back to shape 0; the direction keeps its default of 0.
  kind->fShape = std::uint8_t(rPreset >= 0 && rPreset < kShapeCount ? rPreset : 0);
  return kind;
}

void RegisterShapeTransition() {
  // Loads the pictures at registration instead of during the first frame; repeated calls cost
  // nothing more.
  LoadShapeMasks();
  tTransitionClassR kind;
  kind.fTypeName = QString::fromLatin1(tShapeTransitionC::kTypeName);
  kind.fDisplayName = tShapeTransitionC::ClassDisplayName();
  kind.fPresets = tShapeTransitionC::PresetNames();
  kind.fCreate = [] { return std::make_unique<tShapeTransitionC>(); };
  kind.fCreatePreset = [](int rPreset) { return tShapeTransitionC::CreatePreset(rPreset); };
  RegisterTransition(kind);
}

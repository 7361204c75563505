/*
 * Stores the zoom transition's two byte settings, carries them to and from project XML and JSON,
 * and passes them on to the frame producer that does the drawing. Registration hands the registry
 * a type name, a display name and two factories, which build objects with default settings.
 * Reading XML then fills in such an object, and creating a producer takes a snapshot of it.
 */
#include "render/kinds/SpinTransition.h"

#include "project/XmlText.h"
#include "project/kinds/KindRegistry.h"
#include "render/kinds/SpinTransitionProducer.h"

QString tSpinTransitionC::TypeName() const {
  return QString::fromLatin1(kTypeName);
}

QString tSpinTransitionC::DisplayName() const {
  return ClassDisplayName();
}

void tSpinTransitionC::WriteXml(QString &rOut, int rDepth) const {
  // The type is spelled out here, while SettingsJson and the registration take it from kTypeName;
  // the two must change together.
  XmlAppendLine(rOut, rDepth, QStringLiteral("<Transition type=\"spin_transition\">"));
  XmlAppendElement(rOut, rDepth + 1, QStringLiteral("Direction"), int(fDirection));
  XmlAppendElement(rOut, rDepth + 1, QStringLiteral("Zoom"), int(fZoom));
  XmlAppendLine(rOut, rDepth, QStringLiteral("</Transition>"));
}

// Children may come in any order, and a repeated one overrides the earlier. An absent element
// leaves its field as it was, so a fresh object keeps 0 for it.
void tSpinTransitionC::ReadXml(const QDomElement &rElement) {
  for (QDomElement child = rElement.firstChildElement(); !child.isNull();
       child = child.nextSiblingElement()) {
    // The settings are bytes: a larger number keeps its low 8 bits.
    if (child.tagName() == QLatin1String("Zoom"))
      fZoom = std::uint8_t(XmlElementInt(child, 0));
    else if (child.tagName() == QLatin1String("Direction"))
      fDirection = std::uint8_t(XmlElementInt(child, 0));
  }
}

QJsonObject tSpinTransitionC::SettingsJson() const {
  return QJsonObject{{QStringLiteral("type"), TypeName()},
                     {QStringLiteral("zoom"), int(fZoom)},
                     {QStringLiteral("direction"), int(fDirection)}};
}

std::unique_ptr<tTransitionC> tSpinTransitionC::Clone() const {
  auto copy = std::make_unique<tSpinTransitionC>(*this);
  copy->fEvent = nullptr; // the new owner's setter sets it
  return copy;
}

IFrameProducerP tSpinTransitionC::CreateProducer(int rStart, int rStop, int rWidth, int rHeight,
                                                 IFrameProducerP rFrom, IFrameProducerP rTo,
                                                 bool rFast) const {
  // The settings go in by value, so later edits to this object do not reach a producer already
  // made. Both are bytes, so swapping them would still compile.
  return std::make_shared<tSpinTransitionProducerC>(std::move(rFrom), std::move(rTo), rStart, rStop,
                                                    rWidth, rHeight, rFast, fZoom, fDirection);
}

void tSpinTransitionC::FitTiming(int rPrevDuration, int, int &rStart, int &rLength) const {
  // Takes the last second before the new photo's time, and only after a
  // photo that was on screen long enough to be seen turning away.
  if (rPrevDuration > 2000) {
    // With rStart 5000 the transition runs from 4000 for 1000. A previous duration of exactly 2000
    // gets none, and rStart then stays untouched.
    rStart -= 1000;
    rLength = 1000;
  } else {
    rLength = 0;
  }
}

QString tSpinTransitionC::ClassDisplayName() {
  return QStringLiteral("Zoom");
}

QStringList tSpinTransitionC::PresetNames() {
  return {QStringLiteral("Zoom")};
}

// The index is ignored because PresetNames offers a single entry: zoom in without a spin, the
// field defaults.
std::unique_ptr<tTransitionC> tSpinTransitionC::CreatePreset(int) {
  return std::make_unique<tSpinTransitionC>();
}

void RegisterSpinTransition() {
  tTransitionClassR kind;
  kind.fTypeName = QString::fromLatin1(tSpinTransitionC::kTypeName);
  kind.fDisplayName = tSpinTransitionC::ClassDisplayName();
  kind.fPresets = tSpinTransitionC::PresetNames();
  kind.fCreate = [] { return std::make_unique<tSpinTransitionC>(); };
  kind.fCreatePreset = [](int rPreset) { return tSpinTransitionC::CreatePreset(rPreset); };
  RegisterTransition(kind);
}

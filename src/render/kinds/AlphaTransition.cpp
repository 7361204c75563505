/*
 * Describes the dissolve kind to the rest of the program: its name, stored form, timing and
 * creation. With no settings to keep, ReadXml has nothing to take in, and the mixing itself is
 * left to the producer that CreateProducer returns. RegisterAlphaTransition must run before the
 * kind can be found by name.
 */
#include "render/kinds/AlphaTransition.h"

#include "project/XmlText.h"
#include "project/kinds/KindRegistry.h"
#include "render/kinds/AlphaTransitionProducer.h"

QString tAlphaTransitionC::TypeName() const {
  return QString::fromLatin1(kTypeName);
}

QString tAlphaTransitionC::DisplayName() const {
  return ClassDisplayName();
}

void tAlphaTransitionC::WriteXml(QString &rOut, int rDepth) const {
  // The type is spelled out here, so it must be kept equal to kTypeName.
  XmlAppendLine(rOut, rDepth, QStringLiteral("<Transition type=\"alpha_dissolve\"/>"));
}

void tAlphaTransitionC::ReadXml(const QDomElement &) {}

QJsonObject tAlphaTransitionC::SettingsJson() const {
  return QJsonObject{{QStringLiteral("type"), TypeName()}};
}

std::unique_ptr<tTransitionC> tAlphaTransitionC::Clone() const {
  auto copy = std::make_unique<tAlphaTransitionC>(*this);
  copy->fEvent = nullptr; // the new owner's setter sets it
  return copy;
}

IFrameProducerP tAlphaTransitionC::CreateProducer(int rStart, int rStop, int rWidth, int rHeight,
                                                  IFrameProducerP rFrom, IFrameProducerP rTo,
                                                  bool rFast) const {
  return std::make_shared<tAlphaTransitionProducerC>(std::move(rFrom), std::move(rTo), rStart,
                                                     rStop, rWidth, rHeight, rFast);
}

void tAlphaTransitionC::FitTiming(int rPrevDuration, int, int &rStart, int &rLength) const {
  if (rPrevDuration > 1000) {
    // Ends exactly when the new photo's own time begins.
    rStart -= 500;
    rLength = 500;
  } else if (rPrevDuration > 500) {
    // A short predecessor: centred on the cut point.
    rStart -= 250;
    rLength = 500;
  } else {
    rLength = 0;
  }
}

QString tAlphaTransitionC::ClassDisplayName() {
  return QStringLiteral("Dissolve");
}

QStringList tAlphaTransitionC::PresetNames() {
  return {QStringLiteral("Dissolve")};
}

// The preset number is ignored because there is only one preset.
std::unique_ptr<tTransitionC> tAlphaTransitionC::CreatePreset(int) {
  return std::make_unique<tAlphaTransitionC>();
}

void RegisterAlphaTransition() {
  tTransitionClassR kind;
  kind.fTypeName = QString::fromLatin1(tAlphaTransitionC::kTypeName);
  kind.fDisplayName = tAlphaTransitionC::ClassDisplayName();
  kind.fPresets = tAlphaTransitionC::PresetNames();
  kind.fCreate = [] { return std::make_unique<tAlphaTransitionC>(); };
  kind.fCreatePreset = [](int rPreset) { return tAlphaTransitionC::CreatePreset(rPreset); };
  RegisterTransition(kind);
}

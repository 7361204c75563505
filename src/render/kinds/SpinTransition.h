#pragma once
// The spin ("Zoom") transition: one photo grows out of the centre of the
// frame over the other, or shrinks into it, optionally making one whole
// turn on the way.

#include "project/kinds/Kinds.h"

#include <QJsonObject>
#include <QStringList>

#include <cstdint>

class tSpinTransitionC : public tTransitionC {
public:
  static constexpr const char *kTypeName = "spin_transition";

  // fZoom: 0 = zoom in (the new photo grows), 1 = zoom out (the old one shrinks).
  std::uint8_t fZoom = 0;
  // fDirection: 0 = no spin, 1 = counter-clockwise ("Spin Left"), 2 = clockwise.
  std::uint8_t fDirection = 0;

  QString TypeName() const override;
  QString DisplayName() const override;
  void WriteXml(QString &rOut, int rDepth = 3) const override;
  void ReadXml(const QDomElement &rElement) override;
  // {"type": "spin_transition", "zoom": n, "direction": n}
  QJsonObject SettingsJson() const override;

  std::unique_ptr<tTransitionC> Clone() const override;
  IFrameProducerP CreateProducer(int rStart, int rStop, int rWidth, int rHeight,
                                 IFrameProducerP rFrom, IFrameProducerP rTo,
                                 bool rFast) const override;
  void FitTiming(int rPrevDuration, int rDuration, int &rStart, int &rLength) const override;

  static QString ClassDisplayName();
  static QStringList PresetNames();
  static std::unique_ptr<tTransitionC> CreatePreset(int rPreset);
};

// Adds the spin transition to the transitions registry (once, at start).
void RegisterSpinTransition();

#pragma once
// The shape transition: the new photo opens from the centre of the frame
// inside a growing silhouette (circle, star, heart, flower, cat, dog), or
// the old photo shrinks away inside one.

#include "project/kinds/Kinds.h"

#include <QJsonObject>
#include <QStringList>

#include <cstdint>

class tShapeTransitionC : public tTransitionC {
public:
  static constexpr const char *kTypeName = "Shape_transition";

  // fDirection: 0 = in (the new photo grows inside the shape), 1 = out.
  std::uint8_t fDirection = 0;
  // fShape: 0 circle, 1 star, 2 heart, 3 flower, 4 cat, 5 dog.
  std::uint8_t fShape = 0;

  QString TypeName() const override;
  QString DisplayName() const override;
  void WriteXml(QString &rOut, int rDepth = 3) const override;
  void ReadXml(const QDomElement &rElement) override;
  // {"type": "Shape_transition", "shape": n, "direction": n}
  QJsonObject SettingsJson() const override;

  std::unique_ptr<tTransitionC> Clone() const override;
  IFrameProducerP CreateProducer(int rStart, int rStop, int rWidth, int rHeight,
                                 IFrameProducerP rFrom, IFrameProducerP rTo,
                                 bool rFast) const override;
  void FitTiming(int rPrevDuration, int rDuration, int &rStart, int &rLength) const override;

  static QString ClassDisplayName();
  // The shapes' captions, "Circle" ... "Dog"; preset i is shape i, opening in.
  static QStringList PresetNames();
  static std::unique_ptr<tTransitionC> CreatePreset(int rPreset);
};

// Loads the masks and adds the shape transition to the transitions
// registry (once, at start).
void RegisterShapeTransition();

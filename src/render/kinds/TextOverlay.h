#pragma once
// The caption overlay ("Text"): white text over a darkened band across the
// bottom, middle or top third of the picture.

#include "project/kinds/Kinds.h"

class tTextOverlayC final : public tOverlayC {
public:
  // fPosition values.
  enum : quint8 { eBottom = 0, eMiddle = 1, eTop = 2 };
  // fSize values.
  enum : quint8 { eMedium = 0, eSmall = 1, eLarge = 2 };

  quint8 fPosition = eBottom;
  quint8 fSize = eMedium;
  QString fText;

  static QString TypeNameS() { return QStringLiteral("text_overlay"); }
  static QString DisplayNameS() { return QStringLiteral("Text"); }

  // tKindC
  QString TypeName() const override { return TypeNameS(); }
  QString DisplayName() const override { return DisplayNameS(); }
  void WriteXml(QString &rOut, int rDepth = 3) const override;
  void ReadXml(const QDomElement &rElement) override;
  QJsonObject SettingsJson() const override;

  // tOverlayC
  std::unique_ptr<tOverlayC> Clone() const override;
  IFrameProducerP CreateProducer(int rStart, int rStop, int rWidth, int rHeight,
                                 IFrameProducerP rUnder, bool rFast) const override;
};

// Adds the overlay to the kinds registry under "text_overlay".
void RegisterTextOverlay();

#pragma once
// The dissolve: a plain cross-fade from the outgoing photo to the incoming
// one. It has no settings; the content assembly also uses it by name for
// the fades from and to black.

#include "project/kinds/Kinds.h"

#include <QJsonObject>
#include <QStringList>

class tAlphaTransitionC : public tTransitionC {
public:
  static constexpr const char *kTypeName = "alpha_dissolve";

  QString TypeName() const override;
  QString DisplayName() const override;
  void WriteXml(QString &rOut, int rDepth = 3) const override;
  void ReadXml(const QDomElement &rElement) override;
  // {"type": "alpha_dissolve"}
  QJsonObject SettingsJson() const override;

  std::unique_ptr<tTransitionC> Clone() const override;
  IFrameProducerP CreateProducer(int rStart, int rStop, int rWidth, int rHeight,
                                 IFrameProducerP rFrom, IFrameProducerP rTo,
                                 bool rFast) const override;
  void FitTiming(int rPrevDuration, int rDuration, int &rStart, int &rLength) const override;

  // Class-level: what the registry and the menus show.
  static QString ClassDisplayName();
  static QStringList PresetNames();
  static std::unique_ptr<tTransitionC> CreatePreset(int rPreset);
};

// Adds the dissolve to the transitions registry (once, at start).
void RegisterAlphaTransition();

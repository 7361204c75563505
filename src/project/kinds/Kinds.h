#pragma once
// Base classes of the three families of kinds an event can carry: one
// effect, one transition into the event's photo, one overlay. The concrete
// kinds live in the render layer and are registered by type name
// (KindRegistry.h).

#include "base/FrameProducer.h"

#include <QDomElement>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <memory>

class tEventC;

class tKindC {
public:
  virtual ~tKindC() = default;
  tEventC *fEvent = nullptr; // owning event, kept current by the event's setters
  // The kind's registered type name ("ken_burns", "alpha_dissolve", ...).
  virtual QString TypeName() const = 0;
  virtual QString DisplayName() const = 0;
  // Appends the kind's element (at rDepth tabs, CR LF line ends, values
  // already escaped) to rOut.
  virtual void WriteXml(QString &rOut, int rDepth = 3) const = 0;
  // Reads the kind's parameters from the children of its element.
  virtual void ReadXml(const QDomElement &rElement) = 0;
  // The kind's settings for project-info: {"type": TypeName(), then each
  // field under its name without the f}. A kind without settings keeps
  // this one.
  virtual QJsonObject SettingsJson() const { return {{QStringLiteral("type"), TypeName()}}; }
};

class tTransitionC : public tKindC {
public:
  virtual std::unique_ptr<tTransitionC> Clone() const = 0;
  virtual IFrameProducerP CreateProducer(int rStart, int rStop, int rWidth, int rHeight,
                                         IFrameProducerP rFrom, IFrameProducerP rTo,
                                         bool rFast) const = 0;
  // Moves rStart earlier and sets rLength; a length of 0 means a cut.
  virtual void FitTiming(int rPrevDuration, int rDuration, int &rStart, int &rLength) const = 0;
};

class tEffectC : public tKindC {
public:
  virtual std::unique_ptr<tEffectC> Clone() const = 0;
  // Settles what the effect would otherwise decide on its first producer for
  // a photo of rPhoto's size in a rWidth x rHeight frame (a random movement
  // is drawn once and then kept and saved), so that a copy made afterwards
  // renders the same as the effect itself.
  virtual void Prepare(QSize rPhoto, int rWidth, int rHeight) const {
    (void)rPhoto, (void)rWidth, (void)rHeight;
  }
  virtual IFrameProducerP CreateProducer(int rStart, int rStop, int rWidth, int rHeight,
                                         const QImage &rPhoto, bool rFast) const = 0;
};

class tOverlayC : public tKindC {
public:
  virtual std::unique_ptr<tOverlayC> Clone() const = 0;
  virtual IFrameProducerP CreateProducer(int rStart, int rStop, int rWidth, int rHeight,
                                         IFrameProducerP rUnder, bool rFast) const = 0;
};

#pragma once
// The pan-and-zoom effect ("Crop, Zoom and Pan"): the user's choice of
// direction, zoom and random movement, and the descriptor, the concrete start
// and end of the movement in photo pixels, made on first use.

#include "project/kinds/Kinds.h"

#include <QSize>
#include <QStringList>
#include <memory>

// Start and end of the movement: window centres in photo pixels, zooms as a
// fraction of the photo's width and height.
struct tDescriptorC {
  int StartX = 0;
  int StartY = 0;
  double StartZoom = 0.0;
  int StopX = 0;
  int StopY = 0;
  double StopZoom = 0.0;
  bool operator==(const tDescriptorC &) const = default;
};
using tDescriptorP = std::shared_ptr<const tDescriptorC>;

enum class tOrientationE { eWide, eTall, eFourThree };

class tKenBurnsEffectC final : public tEffectC {
public:
  // fDirection values.
  enum : quint8 {
    ePanRight = 0,
    ePanLeft = 1,
    ePanDown = 2,
    ePanUp = 3,
    eCropLeft = 4,
    eCropTop = 5,
    eCropCenter = 6,
    eCropRight = 7,
    eCropBottom = 8
  };
  // fZoom values.
  enum : quint8 { eNoZoom = 0, eZoomIn = 1, eZoomOut = 2 };

  explicit tKenBurnsEffectC(int rPhotoWidth = 0, int rPhotoHeight = 0);

  int fPhotoWidth = 0;
  int fPhotoHeight = 0;
  bool fRandom = false;
  quint8 fDirection = 0;
  quint8 fZoom = 0;

  static QString TypeNameS() { return QStringLiteral("ken_burns"); }
  static QString DisplayNameS() { return QStringLiteral("Crop, Zoom and Pan"); }
  static QStringList PresetNames();
  static int PresetCount() { return 5; }
  static std::unique_ptr<tKenBurnsEffectC> CreatePreset(int rPreset, int rPhotoWidth,
                                                        int rPhotoHeight);
  // Name shown for a direction ("Pan Right", ...); empty when out of range.
  static QString DirectionName(int rDirection);

  // Orientation of a photo of the given size: tall when height / width is
  // above 0.75, four-three when exactly 0.75, wide otherwise (also when the
  // ratio is undefined).
  static tOrientationE OrientationOf(int rWidth, int rHeight);
  tOrientationE Orientation() const { return OrientationOf(fPhotoWidth, fPhotoHeight); }
  // Orientation of a photo against a frame of rFrameWidth x rFrameHeight:
  // tall when it is taller than the frame's proportions, four-three when it
  // has them exactly, wide otherwise. A 4:3 frame gives OrientationOf; no
  // frame size (or no photo width) falls back to it.
  static tOrientationE OrientationIn(int rWidth, int rHeight, int rFrameWidth, int rFrameHeight);

  // Resets the settings to a preset (0 Pan, 1 Zoom, 2 Crop, 3 Random,
  // 4 New Random, which draws its settings) and drops the descriptor.
  void ApplyPreset(int rPreset);

  // Setters used by the menus and the settings frame; each drops the
  // descriptor so that the next producer builds a fresh one.
  void SetDirection(int rDirection);
  void SetZoom(int rZoom);
  void SetRandom(bool rRandom);
  void DropDescriptor() {
    fDescriptor.reset();
    fDescriptorPhoto = QSize();
    fDescriptorFrame = QSize();
  }

  // The movement for a photo of rPhotoWidth x rPhotoHeight in a frame of
  // rWidth x rHeight from the current settings (draws from the kinds'
  // random source when fRandom is set).
  tDescriptorC BuildDescriptor(int rPhotoWidth, int rPhotoHeight, int rWidth, int rHeight) const;
  // A random movement whose window stays inside the photo.
  static tDescriptorC RandomDescriptor(int rPhotoWidth, int rPhotoHeight);

  tDescriptorP Descriptor() const { return fDescriptor; }
  // A descriptor given from outside (a file) is kept for any photo.
  void SetDescriptor(tDescriptorP rDescriptor) {
    fDescriptor = std::move(rDescriptor);
    fDescriptorPhoto = QSize();
    fDescriptorFrame = QSize();
  }

  // tKindC
  QString TypeName() const override { return TypeNameS(); }
  QString DisplayName() const override { return DisplayNameS(); }
  void WriteXml(QString &rOut, int rDepth = 3) const override;
  void ReadXml(const QDomElement &rElement) override;
  QJsonObject SettingsJson() const override;

  // tEffectC
  std::unique_ptr<tEffectC> Clone() const override;
  // Builds the descriptor for rPhoto when there is none yet, or when it was
  // built for a photo of another size, or (unless drawn at random) for a
  // frame of other proportions.
  void Prepare(QSize rPhoto, int rWidth, int rHeight) const override;
  // Builds the descriptor from rPhoto and the frame size when there is none
  // yet and keeps it for later producers.
  IFrameProducerP CreateProducer(int rStart, int rStop, int rWidth, int rHeight,
                                 const QImage &rPhoto, bool rFast) const override;

  // A zoom written as in the project file: 23 characters, 15 significant
  // digits, four exponent digits (" 6.50000000000000E-0001"); 17 digits
  // (25 characters) for a double that 15 digits do not give back exactly.
  static QString FormatZoom(double rZoom);

private:
  // Made on demand by CreateProducer (which is const for its callers) and
  // shared with the producers made from it, which outlive any change here.
  mutable tDescriptorP fDescriptor;
  // The photo size a descriptor was built for; invalid for one read from a
  // file. A producer for a photo of another size (the loading picture was
  // shown first, or the photo was turned) builds the movement again rather
  // than moving a window meant for another picture.
  mutable QSize fDescriptorPhoto;
  // The frame size it was built for: a movement made for a 4:3 preview is
  // made again for a portrait video, where the pan runs along another side.
  mutable QSize fDescriptorFrame;
};

// Adds the effect to the kinds registry under "ken_burns".
void RegisterKenBurnsEffect();

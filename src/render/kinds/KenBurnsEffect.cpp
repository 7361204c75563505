#include "render/kinds/KenBurnsEffect.h"

#include "project/XmlText.h"
#include "project/kinds/KindRegistry.h"
#include "render/kinds/KenBurnsFrameProducer.h"
#include "render/kinds/Random.h"

#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Nearest integer, halves to even (the default rounding mode); clamped so
// that absurd sizes from a damaged file cannot overflow.
int RoundEven(double rValue) {
  if (!(rValue == rValue))
    return 0;
  return int(std::nearbyint(std::clamp(rValue, -1.0e9, 1.0e9)));
}

enum class tAnchorE { eLeft, eTop, eCentre, eRight, eBottom };

struct tAnchorsR {
  tAnchorE fStart;
  tAnchorE fStop;
};

tAnchorsR AnchorsOf(int rDirection) {
  switch (rDirection) {
  case tKenBurnsEffectC::ePanRight:
    return {tAnchorE::eLeft, tAnchorE::eRight};
  case tKenBurnsEffectC::ePanLeft:
    return {tAnchorE::eRight, tAnchorE::eLeft};
  case tKenBurnsEffectC::ePanDown:
    return {tAnchorE::eTop, tAnchorE::eBottom};
  case tKenBurnsEffectC::ePanUp:
    return {tAnchorE::eBottom, tAnchorE::eTop};
  case tKenBurnsEffectC::eCropLeft:
    return {tAnchorE::eLeft, tAnchorE::eLeft};
  case tKenBurnsEffectC::eCropTop:
    return {tAnchorE::eTop, tAnchorE::eTop};
  case tKenBurnsEffectC::eCropRight:
    return {tAnchorE::eRight, tAnchorE::eRight};
  case tKenBurnsEffectC::eCropBottom:
    return {tAnchorE::eBottom, tAnchorE::eBottom};
  default: // eCropCenter, and any out-of-range value from a file
    return {tAnchorE::eCentre, tAnchorE::eCentre};
  }
}

// The window centre for an anchor at scale rScale, given the crop box.
void AnchorPoint(tAnchorE rAnchor, double rScale, int rPw, int rPh, int rCw, int rCh, int &rX,
                 int &rY) {
  const int bw = RoundEven(rCw * rScale);
  const int bh = RoundEven(rCh * rScale);
  rX = rPw / 2;
  rY = rPh / 2;
  switch (rAnchor) {
  case tAnchorE::eLeft:
    rX = bw / 2;
    break;
  case tAnchorE::eTop:
    rY = bh / 2;
    break;
  case tAnchorE::eRight:
    rX = rPw - bw / 2;
    break;
  case tAnchorE::eBottom:
    rY = rPh - bh / 2;
    break;
  case tAnchorE::eCentre:
    break;
  }
}

// A random centre on one axis for a photo side rSide and window scale
// rScale, drawn as half + Random(side - 2 * half). The half is the rounded
// window size halved downwards; when the window's true half is larger than
// that by more than half a pixel, the rounded window edge would reach one
// pixel outside the photo, so the centre is moved the one pixel inwards.
int RandomCentre(int rSide, double rScale) {
  const int half = RoundEven(rSide * rScale) / 2;
  int centre = KindRandom(rSide - 2 * half) + half;
  const int lowest = int(std::ceil(rSide * rScale / 2.0 - 0.5));
  if (centre < lowest && lowest <= rSide - half - 1)
    centre = lowest;
  return centre;
}

double ParseZoom(const QString &rText) {
  bool ok = false;
  const double value = XmlTrim(rText).toDouble(&ok);
  return ok && std::isfinite(value) ? value : 0.0;
}

// The blank in front of a positive zoom is part of the number's written
// form, not of a text to keep, so the line is written as it stands.
void AppendZoom(QString &rOut, int rDepth, const QString &rName, double rZoom) {
  XmlAppendLine(rOut, rDepth,
                QLatin1Char('<') + rName + QLatin1Char('>') + tKenBurnsEffectC::FormatZoom(rZoom) +
                    QLatin1String("</") + rName + QLatin1Char('>'));
}
} // namespace

tKenBurnsEffectC::tKenBurnsEffectC(int rPhotoWidth, int rPhotoHeight)
    : fPhotoWidth(rPhotoWidth), fPhotoHeight(rPhotoHeight) {}

QStringList tKenBurnsEffectC::PresetNames() {
  return {QStringLiteral("Pan"), QStringLiteral("Zoom"), QStringLiteral("Crop"),
          QStringLiteral("Random"), QStringLiteral("New Random")};
}

std::unique_ptr<tKenBurnsEffectC> tKenBurnsEffectC::CreatePreset(int rPreset, int rPhotoWidth,
                                                                 int rPhotoHeight) {
  auto effect = std::make_unique<tKenBurnsEffectC>(rPhotoWidth, rPhotoHeight);
  effect->ApplyPreset(rPreset);
  return effect;
}

QString tKenBurnsEffectC::DirectionName(int rDirection) {
  static const char *const kNames[] = {"Pan Right",   "Pan Left",   "Pan Down",
                                       "Pan Up",      "Crop Left",  "Crop Top",
                                       "Crop Center", "Crop Right", "Crop Bottom"};
  if (rDirection < 0 || rDirection > 8)
    return {};
  return QString::fromLatin1(kNames[rDirection]);
}

tOrientationE tKenBurnsEffectC::OrientationOf(int rWidth, int rHeight) {
  // height / width as a floating-point ratio; 0 / 0 is undefined and so not
  // "at least 0.75", a positive height over zero width is infinite (tall).
  if (rWidth == 0)
    return rHeight > 0 ? tOrientationE::eTall : tOrientationE::eWide;
  const double r = double(rHeight) / double(rWidth);
  if (r > 0.75)
    return tOrientationE::eTall;
  if (r == 0.75)
    return tOrientationE::eFourThree;
  return tOrientationE::eWide;
}

tOrientationE tKenBurnsEffectC::OrientationIn(int rWidth, int rHeight, int rFrameWidth,
                                              int rFrameHeight) {
  if (rFrameWidth <= 0 || rFrameHeight <= 0 || rWidth <= 0)
    return OrientationOf(rWidth, rHeight);
  // height / width against the frame's, cross-multiplied so that the equal
  // case is exact.
  const qint64 photo = qint64(rHeight) * rFrameWidth;
  const qint64 frame = qint64(rWidth) * rFrameHeight;
  if (photo > frame)
    return tOrientationE::eTall;
  if (photo == frame)
    return tOrientationE::eFourThree;
  return tOrientationE::eWide;
}

void tKenBurnsEffectC::ApplyPreset(int rPreset) {
  fZoom = eNoZoom;
  fDirection = eCropCenter;
  fRandom = false;
  const bool tall = Orientation() == tOrientationE::eTall;
  switch (rPreset) {
  case 0:
    fDirection = tall ? ePanDown : ePanRight;
    break;
  case 1:
    fZoom = eZoomIn;
    break;
  case 3:
    fRandom = true;
    break;
  case 4: {
    // The draws happen in this order; tests replay it with a scripted source.
    const bool pan = KindRandom(2) == 0;
    const bool zoom = pan ? KindRandom(5) == 0 : KindRandom(5) != 0;
    if (zoom)
      fZoom = KindRandom(2) == 0 ? eZoomIn : eZoomOut;
    if (pan) {
      if (tall)
        fDirection = KindRandom(2) == 0 ? ePanDown : ePanUp;
      else
        fDirection = KindRandom(2) == 0 ? ePanRight : ePanLeft;
    }
    break;
  }
  default: // 2 "Crop": the fixed centre crop
    break;
  }
  DropDescriptor();
}

void tKenBurnsEffectC::SetDirection(int rDirection) {
  fDirection = quint8(rDirection);
  DropDescriptor();
}

void tKenBurnsEffectC::SetZoom(int rZoom) {
  fZoom = quint8(rZoom);
  DropDescriptor();
}

void tKenBurnsEffectC::SetRandom(bool rRandom) {
  fRandom = rRandom;
  DropDescriptor();
}

tDescriptorC tKenBurnsEffectC::RandomDescriptor(int rPhotoWidth, int rPhotoHeight) {
  const double z0 = (KindRandom(35) + 65) / 100.0;
  const double z1 = (KindRandom(35) + 65) / 100.0;
  const double m = std::max(z0, z1);
  tDescriptorC d;
  d.StartX = RandomCentre(rPhotoWidth, m);
  d.StopX = RandomCentre(rPhotoWidth, m);
  d.StartY = RandomCentre(rPhotoHeight, m);
  d.StopY = RandomCentre(rPhotoHeight, m);
  d.StartZoom = z0;
  d.StopZoom = z1;
  return d;
}

tDescriptorC tKenBurnsEffectC::BuildDescriptor(int rPhotoWidth, int rPhotoHeight, int rWidth,
                                               int rHeight) const {
  if (fRandom)
    return RandomDescriptor(rPhotoWidth, rPhotoHeight);
  const int pw = rPhotoWidth;
  const int ph = rPhotoHeight;

  double s0 = 1.0, s1 = 1.0;
  if (fZoom == eZoomIn)
    s1 = 0.65;
  else if (fZoom == eZoomOut)
    s0 = 0.65;

  // A pan along a side that has no room beyond the frame's proportions
  // needs a smaller window to move at all. The orientation is that of the
  // photo the movement is built for against the frame, so an effect read
  // from a file (made for 0 x 0) moves as it did when saved, and a 4:3 photo
  // in a portrait video pans across its width at full height.
  const tOrientationE orientation = OrientationIn(pw, ph, rWidth, rHeight);
  const bool horizontal = fDirection == ePanRight || fDirection == ePanLeft;
  const bool vertical = fDirection == ePanDown || fDirection == ePanUp;
  if ((horizontal && orientation != tOrientationE::eWide) ||
      (vertical && orientation != tOrientationE::eTall)) {
    s0 *= 0.8;
    s1 *= 0.8;
  }

  // The largest box of the frame's proportions inside the photo.
  int cw = pw, ch = ph;
  if (rWidth > 0 && rHeight > 0) {
    const int x = RoundEven(double(rWidth) / double(rHeight) * ph);
    if (x > pw) {
      cw = pw;
      ch = RoundEven(double(rHeight) / double(rWidth) * pw);
    } else {
      cw = x;
      ch = ph;
    }
  }

  const tAnchorsR anchors = AnchorsOf(fDirection);
  tDescriptorC d;
  AnchorPoint(anchors.fStart, s0, pw, ph, cw, ch, d.StartX, d.StartY);
  AnchorPoint(anchors.fStop, s1, pw, ph, cw, ch, d.StopX, d.StopY);
  d.StartZoom = s0;
  d.StopZoom = s1;
  return d;
}

QString tKenBurnsEffectC::FormatZoom(double rZoom) {
  if (!std::isfinite(rZoom))
    rZoom = 0.0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14E", std::fabs(rZoom));
  // Fifteen digits give back every zoom the program draws; any other double
  // gets the seventeen that name it exactly, so that a stored movement reads
  // back as it was.
  if (QString::fromLatin1(buffer).toDouble() != std::fabs(rZoom))
    std::snprintf(buffer, sizeof buffer, "%.16E", std::fabs(rZoom));
  // buffer: d.ddddddddddddddE+xx (two or three exponent digits)
  const QString text = QString::fromLatin1(buffer);
  const qsizetype e = text.indexOf(QLatin1Char('E'));
  const QString mantissa = text.left(e);
  const QChar expSign = text.at(e + 1);
  const int exponent = text.mid(e + 2).toInt();
  return QString(rZoom < 0 ? QLatin1Char('-') : QLatin1Char(' ')) + mantissa + QLatin1Char('E') +
         expSign + QStringLiteral("%1").arg(exponent, 4, 10, QLatin1Char('0'));
}

void tKenBurnsEffectC::WriteXml(QString &rOut, int rDepth) const {
  XmlAppendLine(rOut, rDepth, QStringLiteral("<Effect type=\"ken_burns\">"));
  XmlAppendElement(rOut, rDepth + 1, QStringLiteral("Direction"), int(fDirection));
  XmlAppendElement(rOut, rDepth + 1, QStringLiteral("Zoom"), int(fZoom));
  XmlAppendElement(rOut, rDepth + 1, QStringLiteral("Random"), fRandom ? 1 : 0);
  // A random movement is stored, to replay as it was first drawn; the others
  // are rebuilt from the settings. A movement that came from a file is kept
  // for any setting, so it is written back whatever the random flag says.
  if (fDescriptor && (fRandom || !fDescriptorPhoto.isValid())) {
    const tDescriptorC &d = *fDescriptor;
    XmlAppendLine(rOut, rDepth + 1, QStringLiteral("<Descriptor>"));
    XmlAppendElement(rOut, rDepth + 2, QStringLiteral("StartX"), d.StartX);
    XmlAppendElement(rOut, rDepth + 2, QStringLiteral("StartY"), d.StartY);
    AppendZoom(rOut, rDepth + 2, QStringLiteral("StartZoom"), d.StartZoom);
    XmlAppendElement(rOut, rDepth + 2, QStringLiteral("StopX"), d.StopX);
    XmlAppendElement(rOut, rDepth + 2, QStringLiteral("StopY"), d.StopY);
    AppendZoom(rOut, rDepth + 2, QStringLiteral("StopZoom"), d.StopZoom);
    XmlAppendLine(rOut, rDepth + 1, QStringLiteral("</Descriptor>"));
  }
  XmlAppendLine(rOut, rDepth, QStringLiteral("</Effect>"));
}

void tKenBurnsEffectC::ReadXml(const QDomElement &rElement) {
  DropDescriptor();
  for (QDomElement child = rElement.firstChildElement(); !child.isNull();
       child = child.nextSiblingElement()) {
    const QString name = child.tagName();
    if (name == QLatin1String("Direction")) {
      fDirection = quint8(XmlElementInt(child, 0));
    } else if (name == QLatin1String("Zoom")) {
      fZoom = quint8(XmlElementInt(child, 0));
    } else if (name == QLatin1String("Random")) {
      fRandom = quint8(XmlElementInt(child, 0)) != 0;
    } else if (name == QLatin1String("Descriptor")) {
      auto d = std::make_shared<tDescriptorC>();
      for (QDomElement value = child.firstChildElement(); !value.isNull();
           value = value.nextSiblingElement()) {
        const QString field = value.tagName();
        if (field == QLatin1String("StartX"))
          d->StartX = XmlElementInt(value, -1);
        else if (field == QLatin1String("StartY"))
          d->StartY = XmlElementInt(value, -1);
        else if (field == QLatin1String("StopX"))
          d->StopX = XmlElementInt(value, -1);
        else if (field == QLatin1String("StopY"))
          d->StopY = XmlElementInt(value, -1);
        else if (field == QLatin1String("StartZoom"))
          d->StartZoom = ParseZoom(value.text());
        else if (field == QLatin1String("StopZoom"))
          d->StopZoom = ParseZoom(value.text());
      }
      SetDescriptor(std::move(d));
    }
  }
}

QJsonObject tKenBurnsEffectC::SettingsJson() const {
  QJsonObject json{{QStringLiteral("type"), TypeName()},
                   {QStringLiteral("direction"), int(fDirection)},
                   {QStringLiteral("zoom"), int(fZoom)},
                   {QStringLiteral("random"), fRandom}};
  if (fDescriptor) {
    const tDescriptorC &d = *fDescriptor;
    json.insert(QStringLiteral("descriptor"),
                QJsonObject{{QStringLiteral("startX"), d.StartX},
                            {QStringLiteral("startY"), d.StartY},
                            {QStringLiteral("startZoom"), d.StartZoom},
                            {QStringLiteral("stopX"), d.StopX},
                            {QStringLiteral("stopY"), d.StopY},
                            {QStringLiteral("stopZoom"), d.StopZoom}});
  } else {
    json.insert(QStringLiteral("descriptor"), QJsonValue::Null);
  }
  return json;
}

std::unique_ptr<tEffectC> tKenBurnsEffectC::Clone() const {
  auto copy = std::make_unique<tKenBurnsEffectC>(*this);
  copy->fEvent = nullptr; // the new owner's setter sets it
  return copy;
}

void tKenBurnsEffectC::Prepare(QSize rPhoto, int rWidth, int rHeight) const {
  const QSize frame(rWidth, rHeight);
  // Frames of the same proportions give the same movement.
  const bool otherFrame =
      !fRandom && fDescriptorFrame.isValid() && frame.isValid() &&
      qint64(fDescriptorFrame.width()) * rHeight != qint64(fDescriptorFrame.height()) * rWidth;
  if (!fDescriptor || (fDescriptorPhoto.isValid() && (fDescriptorPhoto != rPhoto || otherFrame))) {
    fDescriptor = std::make_shared<const tDescriptorC>(
        BuildDescriptor(rPhoto.width(), rPhoto.height(), rWidth, rHeight));
    fDescriptorPhoto = rPhoto;
    fDescriptorFrame = frame;
  }
}

IFrameProducerP tKenBurnsEffectC::CreateProducer(int rStart, int rStop, int rWidth, int rHeight,
                                                 const QImage &rPhoto, bool rFast) const {
  Prepare(rPhoto.size(), rWidth, rHeight);
  return std::make_shared<tKenBurnsFrameProducerC>(rPhoto, fDescriptor, rStart, rStop, rWidth,
                                                   rHeight, rFast);
}

void RegisterKenBurnsEffect() {
  tEffectClassR descriptor;
  descriptor.fTypeName = tKenBurnsEffectC::TypeNameS();
  descriptor.fDisplayName = tKenBurnsEffectC::DisplayNameS();
  descriptor.fPresets = tKenBurnsEffectC::PresetNames();
  descriptor.fCreate = [](int rPhotoWidth, int rPhotoHeight) -> std::unique_ptr<tEffectC> {
    return std::make_unique<tKenBurnsEffectC>(rPhotoWidth, rPhotoHeight);
  };
  descriptor.fCreatePreset = [](int rPreset, int rPhotoWidth,
                                int rPhotoHeight) -> std::unique_ptr<tEffectC> {
    return tKenBurnsEffectC::CreatePreset(rPreset, rPhotoWidth, rPhotoHeight);
  };
  RegisterEffect(descriptor);
}

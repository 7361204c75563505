/*
 * Keeps each silhouette as a stack of grey pictures, halved down to a single pixel. LoadShapeMasks
 * fills one static array under a once flag; ShapeMask runs that load itself and returns a
 * reference into the array, which stays valid because nothing here changes it afterwards.
 * ShapeCaption reads only the constant table and needs no load.
 */
#include "render/kinds/ShapeTransitionMasks.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <mutex>

// The resource collection lives in a static library: register it by hand.
static void InitMaskResources() {
  // The macro declares a function of the global namespace, so it cannot be used inside the
  // anonymous one below.
  Q_INIT_RESOURCE(render_masks);
}

namespace {

// The position is the shape number used in settings and presets, so both tables must keep the same
// order.
const char *const kNames[kShapeCount] = {"circle", "star", "heart", "flower", "cat", "dog"};
const char *const kCaptions[kShapeCount] = {"Circle", "Star", "Heart", "Flower", "Cat", "Dog"};

QImage HalveGrey(const QImage &rSrc) {
  const int sw = rSrc.width(), sh = rSrc.height();
  // Rounding up keeps an odd edge: a width of 5 goes to 3, 2 and 1.
  const int w = (sw + 1) / 2, h = (sh + 1) / 2;
  QImage out(w, h, QImage::Format_Grayscale8);
  for (int y = 0; y < h; ++y) {
    const uchar *r0 = rSrc.constScanLine(2 * y);
    const uchar *r1 = rSrc.constScanLine(std::min(2 * y + 1, sh - 1));
    uchar *o = out.scanLine(y);
    for (int x = 0; x < w; ++x) {
      const int x0 = 2 * x, x1 = std::min(2 * x + 1, sw - 1);
      // Adding 2 rounds to nearest: 255, 255, 0 and 0 give 512 / 4 = 128.
      o[x] = uchar((r0[x0] + r0[x1] + r1[x0] + r1[x1] + 2) / 4);
    }
  }
  return out;
}

std::array<tShapeMaskR, kShapeCount> &Masks() {
  static std::array<tShapeMaskR, kShapeCount> sMasks;
  return sMasks;
}

} // namespace

void LoadShapeMasks() {
  static std::once_flag sOnce;
  std::call_once(sOnce, [] {
    InitMaskResources();
    for (int i = 0; i < kShapeCount; ++i) {
      tShapeMaskR &mask = Masks()[std::size_t(i)];
      mask.fName = QString::fromLatin1(kNames[i]);
      mask.fCaption = QString::fromLatin1(kCaptions[i]);
      QImage image(QStringLiteral(":/masks/%1.png").arg(mask.fName));
      if (image.isNull()) {
        // A mask that does not load leaves its shape empty: the transition
        // then shows the photo it starts from until the cut.
        qWarning() << "shape mask" << mask.fName << "could not be loaded";
        continue;
      }
      mask.fLevels.push_back(image.convertToFormat(QImage::Format_Grayscale8));
      // A side that reaches 1 stays 1 while the other shrinks, so the loop ends at 1x1.
      while (mask.fLevels.back().width() > 1 || mask.fLevels.back().height() > 1)
        mask.fLevels.push_back(HalveGrey(mask.fLevels.back()));
    }
  });
}

const tShapeMaskR &ShapeMask(int rShape) {
  LoadShapeMasks();
  if (rShape < 0 || rShape >= kShapeCount)
    rShape = 0;
  return Masks()[std::size_t(rShape)];
}

QString ShapeCaption(int rShape) {
  if (rShape < 0 || rShape >= kShapeCount)
    return QString();
  return QString::fromLatin1(kCaptions[rShape]);
}

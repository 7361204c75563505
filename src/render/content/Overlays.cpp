/*
 * Loads the built-in logo picture that matches a frame size, giving a null image when the size has
 * none or the picture cannot be read.
 */
#include "render/content/Overlays.h"

#include <QString>
#include <mutex>

// The resource collection lives in a static library: register it once.
static void InitOverlayResources() {
  Q_INIT_RESOURCE(render_overlays);
}

QImage OverlayImage(int rWidth, int rHeight) {
  static std::once_flag sOnce;
  // Threads that arrive together wait here until the registration is done.
  std::call_once(sOnce, InitOverlayResources);
  if (!((rWidth == 640 && rHeight == 480) || (rWidth == 560 && rHeight == 420) ||
        (rWidth == 360 && rHeight == 270)))
    return {};
  QImage image(QString(":/overlays/overlay_%1x%2.png").arg(rWidth).arg(rHeight));
  if (image.isNull())
    return {};
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

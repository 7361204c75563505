/*
 * Loads the controls' pictures at the density of the screen, and holds the shared painting helpers
 * and the layer cache.
 */
#include "ControlArt.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

// The library is static: its resources are registered by hand.
static void InitControlResources() {
  // Stays outside the namespace, because Q_INIT_RESOURCE cannot be used inside one.
  Q_INIT_RESOURCE(ui_controls);
}

namespace controls {

QImage ControlArt(const char *rName) {
  static const bool registered = (InitControlResources(), true);
  (void)registered;
  const QString path = QStringLiteral(":/controls/") + QLatin1String(rName);
  QImage image;
  qreal ratio = 1;
  // A 1x picture stretched on a denser screen looks blurred.
  if (qGuiApp && qGuiApp->devicePixelRatio() > 1) {
    QString dense = path;
    dense.insert(dense.lastIndexOf(u'.'), QStringLiteral("@2x"));
    if (image.load(dense))
      ratio = 2;
  }
  if (image.isNull())
    image.load(path);
  if (image.isNull())
    return image;
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  return image;
}

QSize ArtSize(const QImage &rPicture) {
  // 32x32 pixels at ratio 2 count as 16x16.
  return rPicture.deviceIndependentSize().toSize();
}

void FrameRect(QPainter &rPainter, const QRect &rOuter, const QColor &rPen, int rThickness,
               const QColor &rFill) {
  if (rOuter.isEmpty())
    return;
  rPainter.fillRect(rOuter, rPen);
  const QRect inner = rOuter.adjusted(rThickness, rThickness, -rThickness, -rThickness);
  // When the edges use up the whole rectangle, only the pen colour remains.
  if (!inner.isEmpty())
    rPainter.fillRect(inner, rFill);
}

bool tLayerCacheC::NeedsPaint(const QWidget &rWidget) {
  const qreal ratio = rWidget.devicePixelRatioF();
  const QSize device = rWidget.size() * ratio;
  if (fValid && fPixmap.size() == device && fPixmap.devicePixelRatio() == ratio)
    return false;
  if (fPixmap.size() != device)
    fPixmap = QPixmap(device);
  fPixmap.setDevicePixelRatio(ratio);
  fPixmap.fill(Qt::transparent);
  // The layer stays invalid until the caller has painted it and called Done; without that call
  // every paint would redraw it.
  return true;
}

} // namespace controls

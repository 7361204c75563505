#pragma once
// The controls' artwork (resources/controls, drawn by scripts/make-control-art)
// and the small painting helpers they share.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>

class QPainter;
class QWidget;

namespace controls {

// A picture of the controls' artwork by file name ("close_up.png"), as a
// 32-bit premultiplied image; null when there is none by that name. When
// the application runs on a screen of more than one device pixel per
// logical pixel, the picture drawn for twice the density (name@2x.png)
// where there is one, with that ratio: sizes in the controls' geometry are
// taken with ArtSize.
QImage ControlArt(const char *rName);
// A picture's size in logical pixels.
QSize ArtSize(const QImage &rPicture);

// A rectangle as the original canvas draws one: rOuter's edge in rPen,
// rThickness pixels wide, and its inside in rFill. Filled, not stroked, so
// that it covers the same pixels at any device-pixel ratio.
void FrameRect(QPainter &rPainter, const QRect &rOuter, const QColor &rPen, int rThickness,
               const QColor &rFill);

// A pixmap holding the expensive part of a control's painting at the
// device's resolution, redrawn only after Invalidate or a change of size or
// device-pixel ratio.
class tLayerCacheC {
public:
  void Invalidate() { fValid = false; }
  // True when the layer must be drawn again; rPixmap is then ready (cleared
  // to transparent) at rWidget's size and ratio.
  bool NeedsPaint(const QWidget &rWidget);
  void Done() { fValid = true; }
  QPixmap &Pixmap() { return fPixmap; }

private:
  QPixmap fPixmap;
  bool fValid = false;
};

} // namespace controls

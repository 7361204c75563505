#pragma once
// Renders the pan-and-zoom movement: for every frame the window of the photo
// at the frame's progress, scaled to cover the frame. The fast path (live
// preview) uses the movement's rounded geometry with nearest-neighbour
// sampling; the quality path resamples bilinearly at sub-pixel source
// positions (from a copy of the photo reduced to at most the frame's scale)
// so that slow pans and zooms glide instead of stepping.

#include "base/FrameProducer.h"
#include "render/kinds/KenBurnsEffect.h"

#include <QImage>
#include <QRect>

class tKenBurnsFrameProducerC final : public IFrameProducer {
public:
  tKenBurnsFrameProducerC(const QImage &rPhoto, tDescriptorP rDescriptor, int rStart, int rStop,
                          int rWidth, int rHeight, bool rFast);

  int GetStartTime() const override { return fStart; }
  int GetStopTime() const override { return fStop; }
  void GetFrame(int rTime, QImage &rBitmap) const override;

  // Window centre (photo pixels) and zoom at a time; the progress is not
  // limited to the span, so times outside it continue the movement.
  struct tViewR {
    double fX = 0.0;
    double fY = 0.0;
    double fZoom = 0.0;
  };
  tViewR ViewAt(int rTime) const;
  // The window cut out of the photo (rounded edges, photo pixels; it may
  // reach outside the photo, where the cut-out is white).
  QRect WindowAt(int rTime) const;
  // Where that cut-out is drawn in the frame so that it covers it.
  QRect TargetAt(int rTime) const;

private:
  void RenderFast(int rTime, QImage &rFrame) const;
  void RenderQuality(int rTime, QImage &rFrame) const;

  QImage fPhoto; // opaque 32-bit copy
  // Quality path: the photo reduced once (area filter) so that no frame of
  // the span minifies it; bilinear minification would let fine detail and
  // edges crawl unevenly. fSourceScaleX/Y map photo pixels onto it.
  QImage fSource;
  double fSourceScaleX = 1.0;
  double fSourceScaleY = 1.0;
  tDescriptorP fDescriptor;
  int fStart;
  int fStop;
  int fWidth;
  int fHeight;
  bool fFast;
};

#pragma once
// Shows one still picture for its whole span. The picture is fitted into the
// frame once, when the producer is made; GetFrame only hands out the
// prepared frame.

#include "base/FrameProducer.h"

#include <QImage>
#include <QRect>
#include <memory>

class tStaticFrameProducerC : public IFrameProducer {
public:
  // rPhoto stays the caller's; the producer keeps only the drawn frame.
  tStaticFrameProducerC(int rStart, int rStop, int rWidth, int rHeight, const QImage &rPhoto);
  // A plain black frame (the fade-in starts from it, the fade-out ends on it).
  static std::shared_ptr<tStaticFrameProducerC> CreateBlack(int rStart, int rStop, int rWidth,
                                                            int rHeight);

  int GetStartTime() const override { return fStart; }
  int GetStopTime() const override { return fStop; }
  // Every time gives the same picture. The copy shares the prepared pixels
  // until the caller writes to it.
  void GetFrame(int rTime, QImage &rBitmap) const override;

  bool IsBlack() const { return fBlack; }

  // Where a pw x ph photo lands in a W x H frame: filling the frame's height,
  // or its width when the photo is wider in proportion, centred, with the
  // rounding of the fit done on the exact ratio (halves to even).
  static QRect FitRect(int rPhotoWidth, int rPhotoHeight, int rWidth, int rHeight);

private:
  struct tBlackTagR {};
  tStaticFrameProducerC(int rStart, int rStop, int rWidth, int rHeight, tBlackTagR);

  QImage fFrame; // Format_RGB32, fWidth x fHeight
  int fStart = 0, fStop = 0;
  int fWidth = 0, fHeight = 0;
  bool fBlack = false;
};

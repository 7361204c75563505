/*
 * Brings each input of a transition to one size and pixel format, and turns a time into a progress
 * fraction.
 */
#include "render/kinds/TransitionFrames.h"

#include <QPainter>

#include <algorithm>
#include <utility>

void TransitionInputFrame(const IFrameProducerP &rProducer, int rTime, int rWidth, int rHeight,
                          QImage &rFrame) {
  if (rProducer)
    rProducer->GetFrame(rTime, rFrame);
  else
    rFrame = QImage();
  if (!rFrame.isNull() && rFrame.width() == rWidth && rFrame.height() == rHeight) {
    // Premultiplied or straight alpha: the transitions treat every input
    // pixel as opaque.
    if (rFrame.format() != QImage::Format_RGB32)
      rFrame = rFrame.convertToFormat(QImage::Format_RGB32);
    return;
  }
  // Painted on a separate picture because rFrame is still the source; it is replaced only after
  // the painter has gone.
  QImage out(rWidth, rHeight, QImage::Format_RGB32);
  out.fill(Qt::black);
  if (!rFrame.isNull()) {
    QPainter painter(&out);
    painter.drawImage(0, 0, rFrame);
  }
  rFrame = std::move(out);
}

double TransitionProgress(int rTime, int rStart, int rStop) {
  if (rStop <= rStart)
    return rTime < rStart ? 0.0 : 1.0;
  // Converting before subtracting avoids integer overflow. Time 1500 in a span of 1000 to 3000
  // gives 0.25.
  const double f = (double(rTime) - double(rStart)) / (double(rStop) - double(rStart));
  return std::clamp(f, 0.0, 1.0);
}

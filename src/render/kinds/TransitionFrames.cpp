#include "render/kinds/TransitionFrames.h"

#include <QPainter>

#include <algorithm>

QImage TransitionInputFrame(const IFrameProducerP &rProducer, int rTime, int rWidth, int rHeight) {
  QImage frame;
  if (rProducer)
    rProducer->GetFrame(rTime, frame);
  if (!frame.isNull() && frame.width() == rWidth && frame.height() == rHeight) {
    if (frame.format() == QImage::Format_RGB32)
      return frame;
    // Premultiplied or straight alpha: the transitions treat every input
    // pixel as opaque.
    return frame.convertToFormat(QImage::Format_RGB32);
  }
  QImage out(rWidth, rHeight, QImage::Format_RGB32);
  out.fill(Qt::black);
  if (!frame.isNull()) {
    QPainter painter(&out);
    painter.drawImage(0, 0, frame);
  }
  return out;
}

double TransitionProgress(int rTime, int rStart, int rStop) {
  if (rStop <= rStart)
    return rTime < rStart ? 0.0 : 1.0;
  const double f = (double(rTime) - double(rStart)) / (double(rStop) - double(rStart));
  return std::clamp(f, 0.0, 1.0);
}

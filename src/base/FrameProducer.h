#pragma once
// Pull interfaces of the rendering engine. Producers are immutable once
// built and shared between the content, the preview and the encoder.

#include <QImage>
#include <cstdint>
#include <memory>

// Renders one piece of video over an inclusive span of content time (ms).
class IFrameProducer {
public:
  virtual ~IFrameProducer() = default;
  virtual int GetStartTime() const = 0;
  virtual int GetStopTime() const = 0;
  // Renders the frame for rTime into rBitmap (a 32-bit QImage of the
  // content's frame size). rBitmap may come in null or holding an image the
  // producer may reuse or replace. Any time may be asked, also outside the
  // producer's span.
  virtual void GetFrame(int rTime, QImage &rBitmap) const = 0;
};
using IFrameProducerP = std::shared_ptr<const IFrameProducer>;

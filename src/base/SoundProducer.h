#pragma once
#include <cstdint>
#include <memory>

// Produces sound over an inclusive span of sample frames of the content.
class ISoundProducer {
public:
  virtual ~ISoundProducer() = default;
  virtual int GetStartSample() const = 0;
  virtual int GetStopSample() const = 0;
  // Writes rTo - rFrom + 1 sample frames (the sound buffer's format) to rBuffer.
  virtual void ReadRange(int rFrom, int rTo, void *rBuffer) const = 0;
};
using ISoundProducerP = std::shared_ptr<const ISoundProducer>;

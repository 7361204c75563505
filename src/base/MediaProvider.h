#pragma once
#include <QImage>
#include <memory>

// What the preview, the audio player and the encoder see of a content.
class IMediaProvider {
public:
  virtual ~IMediaProvider() = default;
  virtual int GetSampleCount() const = 0;
  virtual int GetSampleRate() const = 0;
  virtual int GetBitsPerSample() const = 0;
  virtual int GetChannels() const = 0;
  // rCount: frames wanted on entry, frames written on return.
  virtual void ReadSamples(void *rBuffer, int rStart, int &rCount) const = 0;
  virtual int GetFrameRate() const = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual void GetFrame(int rTime, QImage &rBitmap) const = 0;
};
using IMediaProviderP = std::shared_ptr<IMediaProvider>;

#pragma once
// The bare music as a media provider without a picture, so that the editor
// plays the track through the same audio player as a content.

#include "base/MediaProvider.h"

class tSoundBufferC;

class tSoundBufferMediaProviderC : public IMediaProvider {
public:
  explicit tSoundBufferMediaProviderC(tSoundBufferC *rSoundBuffer); // not owned

  int GetSampleCount() const override;
  int GetSampleRate() const override;
  int GetBitsPerSample() const override;
  int GetChannels() const override;
  // rStart is a music position; rCount is cut at the end of the music.
  void ReadSamples(void *rBuffer, int rStart, int &rCount) const override;
  int GetFrameRate() const override { return -1; }
  int GetWidth() const override { return -1; }
  int GetHeight() const override { return -1; }
  // There is no picture: rBitmap is left as it was.
  void GetFrame(int, QImage &) const override {}

private:
  tSoundBufferC *fSoundBuffer;
};

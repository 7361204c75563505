#include "render/producers/SoundBufferMediaProvider.h"

#include "media/SoundBuffer.h"

tSoundBufferMediaProviderC::tSoundBufferMediaProviderC(tSoundBufferC *rSoundBuffer)
    : fSoundBuffer(rSoundBuffer) {}

int tSoundBufferMediaProviderC::GetSampleCount() const {
  return fSoundBuffer->FrameCount();
}
int tSoundBufferMediaProviderC::GetSampleRate() const {
  return fSoundBuffer->SampleRate();
}
int tSoundBufferMediaProviderC::GetBitsPerSample() const {
  return fSoundBuffer->BitsPerSample();
}
int tSoundBufferMediaProviderC::GetChannels() const {
  return fSoundBuffer->Channels();
}

void tSoundBufferMediaProviderC::ReadSamples(void *rBuffer, int rStart, int &rCount) const {
  fSoundBuffer->Read(rStart, rBuffer, rCount);
  // The buffer reports a read past the end as a negative count; a player
  // must only ever see how many frames it got.
  if (rCount < 0)
    rCount = 0;
}

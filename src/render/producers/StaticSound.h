#pragma once
// Passes a stretch of the decoded music through unchanged.

#include "base/SoundProducer.h"

class tSoundBufferC;

class tStaticSoundC : public ISoundProducer {
public:
  // rStart..rStop: content sample frames (inclusive). rOffset: the music
  // position of content frame 0. The buffer is not owned; it serialises
  // concurrent reads itself.
  tStaticSoundC(int rStart, int rStop, tSoundBufferC *rSoundBuffer, int rOffset);

  int GetStartSample() const override { return fStart; }
  int GetStopSample() const override { return fStop; }
  void ReadRange(int rFrom, int rTo, void *rBuffer) const override;

  int Offset() const { return fOffset; }

protected:
  // Reads content frames rFrom..rTo into rBuffer; returns the frames read
  // (fewer past the end of the music).
  int ReadMusic(int rFrom, int rTo, void *rBuffer) const;

  tSoundBufferC *fSoundBuffer;
  int fStart, fStop;
  int fOffset;
};

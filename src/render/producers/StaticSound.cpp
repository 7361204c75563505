/*
 * Reads the music behind a span of content frames by shifting it by fOffset, and fills what the
 * buffer could not deliver with silence.
 */
#include "render/producers/StaticSound.h"

#include "media/SoundBuffer.h"

#include <algorithm>
#include <cstring>

tStaticSoundC::tStaticSoundC(int rStart, int rStop, tSoundBufferC *rSoundBuffer, int rOffset)
    : fSoundBuffer(rSoundBuffer), fStart(rStart), fStop(rStop), fOffset(rOffset) {}

int tStaticSoundC::ReadMusic(int rFrom, int rTo, void *rBuffer) const {
  // Both ends are inclusive: 100 to 109 is 10 frames.
  const int wanted = rTo - rFrom + 1;
  if (wanted <= 0 || !fSoundBuffer)
    return 0;
  int count = wanted;
  fSoundBuffer->Read(fOffset + rFrom, rBuffer, count);
  count = std::clamp(count, 0, wanted);
  if (count < wanted) {
    // A range past the end of the music is silence, never stale memory.
    const std::size_t frameBytes = std::size_t(fSoundBuffer->FrameBytes());
    // Unsigned 8-bit samples rest at 128. With 4 of 10 frames read at 4 bytes each, the fill
    // starts at byte 16 and covers 24.
    const int silence = fSoundBuffer->BitsPerSample() == 8 ? 128 : 0;
    std::memset(static_cast<char *>(rBuffer) + std::size_t(count) * frameBytes, silence,
                std::size_t(wanted - count) * frameBytes);
  }
  return count;
}

void tStaticSoundC::ReadRange(int rFrom, int rTo, void *rBuffer) const {
  ReadMusic(rFrom, rTo, rBuffer);
}

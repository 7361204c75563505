// The sound side of a content: the music from the range's start, with a
// fade in and out when the project asks for them.

#include "media/SoundBuffer.h"
#include "render/content/Content.h"
#include "render/content/ContentParts.h"
#include "render/producers/FadeSound.h"
#include "render/producers/StaticSound.h"

#include <limits>
#include <stdexcept>

namespace content_parts {

namespace {
constexpr int cFadeSoundMs = 2000;

int SampleCount(const tSoundBufferC &rSoundBuffer, int rMs) {
  const int64_t n = MsToSamples(rSoundBuffer.SampleRate(), rMs);
  if (n > std::numeric_limits<int>::max())
    throw std::runtime_error("the range is too long for its sample rate");
  return int(n);
}
} // namespace

void AddSound(tContentC &rContent, const tProjectCopyR &rCopy, tSoundBufferC &rSoundBuffer,
              int rStart, int rStop) {
  // In sample frames of the music.
  const int total = SampleCount(rSoundBuffer, rStop - rStart);
  const int offset = SampleCount(rSoundBuffer, rStart);
  rContent.SetSoundFormat(rSoundBuffer.SampleRate(), rSoundBuffer.BitsPerSample(),
                          rSoundBuffer.Channels(), total);
  rSoundBuffer.Prefetch();
  const int fadeFrames = SampleCount(rSoundBuffer, cFadeSoundMs);
  int h = 0;
  // Spans that come out empty (a content shorter than its fades) are left
  // out: they could never give a sample.
  if (rCopy.fFadeIn) {
    h = fadeFrames;
    if (h - 1 >= 0)
      rContent.AddSoundProducer(
          std::make_shared<tFadeSoundC>(0, h - 1, &rSoundBuffer, offset, 0.0, 1.0));
  }
  const int f = rCopy.fFadeOut ? total - fadeFrames : total;
  if (f - 1 >= h)
    rContent.AddSoundProducer(std::make_shared<tStaticSoundC>(h, f - 1, &rSoundBuffer, offset));
  if (rCopy.fFadeOut && total - 1 >= f)
    rContent.AddSoundProducer(
        std::make_shared<tFadeSoundC>(f, total - 1, &rSoundBuffer, offset, 1.0, 0.0));
}

} // namespace content_parts

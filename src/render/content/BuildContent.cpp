/*
 * Turns a project range into a finished content in one pass, or throws with a message that can be
 * shown as it is. The sample rate and the start are checked first, and the stop is cut to the
 * music before anything uses it. The options then settle the video format, and the project is
 * copied once, so frames, captions and sound are all added from that same copy.
 */
#include "render/content/BuildContent.h"

#include "base/ClockText.h"
#include "media/SoundBuffer.h"
#include "render/content/Content.h"
#include "render/content/ContentParts.h"

#include <stdexcept>

using namespace content_parts;

int MusicLength(const tSoundBufferC &rSoundBuffer) {
  const int rate = rSoundBuffer.SampleRate();
  if (rate <= 0)
    return 0;
  // The product is taken in 64 bits: 10,000,000 frames times 1000 no longer fits an int, yet at
  // 44100 Hz the result is only 226757 ms.
  return int(int64_t(rSoundBuffer.FrameCount()) * 1000 / rate);
}

std::unique_ptr<tContentC> BuildContent(const tProjectC &rProject, tSoundBufferC &rSoundBuffer,
                                        tContentOptions rOptions, int rStart, int rStop) {
  if (rSoundBuffer.SampleRate() <= 0)
    throw std::runtime_error("The music is not loaded, so there is nothing to play or record yet.");
  // A content never runs past the music: its sound would be silence and its
  // sample count could pass what the 32-bit counters hold.
  const int length = MusicLength(rSoundBuffer);
  if (rStart >= length)
    throw std::runtime_error(QStringLiteral("The video would start at %1, where the music has "
                                            "already ended (it ends at %2). Move the start "
                                            "before the end of the music.")
                                 .arg(ClockTextTenths(rStart), ClockTextTenths(length))
                                 .toStdString());
  // This has to precede CopyProject, which gives the last event rStop as its end.
  rStop = std::min(rStop, length);

  auto content = std::make_unique<tContentC>();
  const tVideoFormatR format = VideoFormatFor(rOptions);
  content->SetVideoFormat(format.fRate, format.fWidth, format.fHeight);
  const tProjectCopyR copy =
      CopyProject(rProject, rStart, rStop, format, (rOptions & eNoEffects) == 0);
  AddFrames(*content, copy, format, rOptions, rStart, rStop);
  AddCaptions(*content, copy, format, rOptions, rStart);
  AddSound(*content, copy, rSoundBuffer, rStart, rStop);
  return content;
}

namespace content_parts {

tVideoFormatR VideoFormatFor(tContentOptions rOptions) {
  tVideoFormatR format;
  struct tSizeR {
    tContentOptionE fOption;
    int fWidth, fHeight, fPreviewWidth, fPreviewHeight;
  };
  // The first row whose option is set wins, so the order decides if several are given.
  static constexpr tSizeR cSizes[] = {{eHd, 1280, 720, 640, 360},
                                      {eFullHd, 1920, 1080, 640, 360},
                                      {ePortrait, 1080, 1920, 270, 480},
                                      {eSquare, 1080, 1080, 480, 480}};
  const bool fast = (rOptions & eFast) != 0;
  for (const tSizeR &size : cSizes)
    if (rOptions & size.fOption) {
      format.fWidth = fast ? size.fPreviewWidth : size.fWidth;
      format.fHeight = fast ? size.fPreviewHeight : size.fHeight;
      format.fRate = fast ? 20 : 30;
      return format;
    }
  if (rOptions & eMedium) {
    format.fWidth = 560;
    format.fHeight = 420;
  } else if (rOptions & eLarge) {
    format.fWidth = 640;
    format.fHeight = 480;
  }
  // eLarge alone runs at 30, eFast brings any of these sizes to 20, and the default 360x270 stays
  // at 15.
  format.fRate = (rOptions & eLarge) && !(rOptions & eFast) ? 30 : (rOptions & eFast) ? 20 : 15;
  return format;
}

} // namespace content_parts

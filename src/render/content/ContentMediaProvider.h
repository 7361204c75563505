#pragma once
// The media provider over a content: sound read across the sound producers
// without gaps, frames from the producer covering the time (black where none
// does), with the overlay logo blended over every frame.

#include "base/MediaProvider.h"

#include <QImage>
#include <QRect>

class tContentC;

class tContentMediaProviderC : public IMediaProvider {
public:
  // rContent is not owned and must outlive the provider. rOverlay is a
  // frame-sized picture with per-pixel alpha (may be null: no logo).
  tContentMediaProviderC(const tContentC &rContent, const QImage &rOverlay);

  int GetSampleCount() const override;
  int GetSampleRate() const override;
  int GetBitsPerSample() const override;
  int GetChannels() const override;
  void ReadSamples(void *rBuffer, int rStart, int &rCount) const override;
  int GetFrameRate() const override;
  int GetWidth() const override;
  int GetHeight() const override;
  // rBitmap comes back Format_RGB32, the content's frame size.
  void GetFrame(int rTime, QImage &rBitmap) const override;

  const tContentC &Content() const { return fContent; }

private:
  const tContentC &fContent;
  QImage fOverlay; // ARGB32_Premultiplied
  // The part of the overlay with any visible pixel; the rest would blend to
  // nothing, so only this part is drawn.
  QRect fOverlayArea;
};

/*
 * Answers a player's or recorder's requests for sound and pictures from a content that is already
 * built. Sound is gathered producer by producer into the caller's buffer. A picture is made in
 * layers: the producer's frame or black, then the captions, then the logo. The logo is converted
 * and measured once in the constructor, so each frame only pays for drawing its visible part.
 */
#include "render/content/ContentMediaProvider.h"

#include "render/captions/KaraokeCaptionProducer.h"
#include "render/content/Content.h"

#include <QPainter>
#include <cstdint>

namespace {
// Finds the smallest rectangle around all pixels that are not fully transparent. The bounds start
// inverted, so the first such pixel sets all four, and a right still at -1 means there was none.
// Pixels are read as QRgb, so the image must have 32 bits per pixel.
QRect VisibleArea(const QImage &rImage) {
  int left = rImage.width(), right = -1, top = rImage.height(), bottom = -1;
  for (int y = 0; y < rImage.height(); ++y) {
    const auto *line = reinterpret_cast<const QRgb *>(rImage.constScanLine(y));
    for (int x = 0; x < rImage.width(); ++x) {
      if (qAlpha(line[x]) == 0)
        continue;
      left = qMin(left, x);
      right = qMax(right, x);
      top = qMin(top, y);
      bottom = qMax(bottom, y);
    }
  }
  if (right < 0)
    return {};
  // Both corners are inclusive: left 10 and right 19 give a width of 10.
  return QRect(QPoint(left, top), QPoint(right, bottom));
}
} // namespace

tContentMediaProviderC::tContentMediaProviderC(const tContentC &rContent, const QImage &rOverlay)
    : fContent(rContent) {
  if (!rOverlay.isNull()) {
    // Converted before the scan, because VisibleArea reads 32-bit pixels.
    fOverlay = rOverlay.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    fOverlayArea = VisibleArea(fOverlay);
  }
}

int tContentMediaProviderC::GetSampleCount() const {
  return fContent.SampleCount();
}
int tContentMediaProviderC::GetSampleRate() const {
  return fContent.SampleRate();
}
int tContentMediaProviderC::GetBitsPerSample() const {
  return fContent.BitsPerSample();
}
int tContentMediaProviderC::GetChannels() const {
  return fContent.Channels();
}
int tContentMediaProviderC::GetFrameRate() const {
  return fContent.FrameRate();
}
int tContentMediaProviderC::GetWidth() const {
  return fContent.Width();
}
int tContentMediaProviderC::GetHeight() const {
  return fContent.Height();
}

// rCount carries the wanted number of sample frames in and the number delivered out. It comes back
// smaller when no producer covers the next position, and the rest of the buffer is then left
// untouched.
void tContentMediaProviderC::ReadSamples(void *rBuffer, int rStart, int &rCount) const {
  int wanted = rCount;
  rCount = 0;
  int pos = rStart;
  auto *out = static_cast<std::uint8_t *>(rBuffer);
  const std::size_t frameBytes = std::size_t(qMax(fContent.Channels(), 0)) *
                                 std::size_t(qMax(fContent.BitsPerSample(), 0) / 8);
  while (wanted > 0) {
    const ISoundProducerP producer = fContent.SoundProducerAt(pos);
    if (!producer)
      break;
    // The stop sample is inclusive, hence the + 1: at position 100 with a stop of 149, 50 frames
    // remain, so a request for 80 takes 50 here and looks up the next producer at 150.
    const int n = qMin(wanted, producer->GetStopSample() - pos + 1);
    if (n <= 0) // a producer with an empty span; nothing further can be read
      break;
    producer->ReadRange(pos, pos + n - 1, out);
    out += std::size_t(n) * frameBytes;
    pos += n;
    rCount += n;
    wanted -= n;
  }
}

void tContentMediaProviderC::GetFrame(int rTime, QImage &rBitmap) const {
  const IFrameProducerP producer = fContent.FrameProducerAt(rTime);
  if (producer)
    producer->GetFrame(rTime, rBitmap);
  // A producer may also leave the bitmap null, which is treated like a time without one.
  if (!producer || rBitmap.isNull()) {
    rBitmap = QImage(fContent.Width(), fContent.Height(), QImage::Format_RGB32);
    rBitmap.fill(Qt::black);
  } else if (rBitmap.format() != QImage::Format_RGB32) {
    // Any alpha the producer left is dropped: frames are opaque.
    rBitmap.convertTo(QImage::Format_RGB32);
  }
  // Over the photo and its own caption, under the logo.
  if (const auto &captions = fContent.Captions())
    captions->Draw(rTime, rBitmap);
  // Also the way out without a logo, as the area then stays empty.
  if (fOverlayArea.isEmpty())
    return;
  // Writing detaches the frame from the producer's shared copy.
  QPainter painter(&rBitmap);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(fOverlayArea.topLeft(), fOverlay, fOverlayArea);
}

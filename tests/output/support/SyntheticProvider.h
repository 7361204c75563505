#pragma once
// A media provider of its own for the encoder tests: frames drawn with
// QPainter, PCM generated on the fly. From fFlashMs on, the picture turns
// white and the sound becomes a loud tone, so a decoder can measure how far
// apart the two land in the written file.

#include "base/MediaProvider.h"

#include <QColor>
#include <QPainter>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

class tSyntheticProviderC : public IMediaProvider {
public:
  int fRate = 44100, fBits = 16, fChannels = 2, fSampleCount = 44100;
  int fFrameRate = 15, fWidth = 360, fHeight = 270;
  int fFlashMs = -1;         // -1: no flash
  int fThrowAtFrame = -1;    // GetFrame call that throws
  int fDeliverOnly = -1;     // ReadSamples stops here (a sound shorter than announced)
  bool fOverDeliver = false; // ReadSamples gives all it is asked for, past the count

  // What the encoder asked, in order.
  struct tReadR {
    int fStart, fWanted, fGot;
  };
  mutable std::mutex fLock;
  mutable std::vector<tReadR> fReads;
  mutable std::vector<int> fFrameTimes;

  int GetSampleCount() const override { return fSampleCount; }
  int GetSampleRate() const override { return fRate; }
  int GetBitsPerSample() const override { return fBits; }
  int GetChannels() const override { return fChannels; }
  int GetFrameRate() const override { return fFrameRate; }
  int GetWidth() const override { return fWidth; }
  int GetHeight() const override { return fHeight; }

  void ReadSamples(void *rBuffer, int rStart, int &rCount) const override {
    const int wanted = rCount;
    const int end = fOverDeliver        ? INT32_MAX
                    : fDeliverOnly >= 0 ? std::min(fDeliverOnly, fSampleCount)
                                        : fSampleCount;
    const int n = std::max(0, std::min(wanted, end - rStart));
    auto *out8 = static_cast<uint8_t *>(rBuffer);
    auto *out16 = static_cast<int16_t *>(rBuffer);
    const int64_t flashSample = fFlashMs < 0 ? INT64_MAX : int64_t(fFlashMs) * fRate / 1000;
    for (int i = 0; i < n; ++i) {
      const int64_t s = int64_t(rStart) + i;
      // Quiet hum before the flash, a loud tone after it.
      const double amplitude = s >= flashSample ? 0.9 : 0.05;
      for (int c = 0; c < fChannels; ++c) {
        const double v = amplitude * std::sin(2 * M_PI * (440.0 + 110 * c) * double(s) / fRate);
        if (fBits == 8)
          out8[i * fChannels + c] = uint8_t(std::lround(128 + 127 * v));
        else
          out16[i * fChannels + c] = int16_t(std::lround(32767 * v));
      }
    }
    rCount = n;
    std::lock_guard lock(fLock);
    fReads.push_back({rStart, wanted, n});
  }

  void GetFrame(int rTime, QImage &rBitmap) const override {
    {
      std::lock_guard lock(fLock);
      fFrameTimes.push_back(rTime);
      if (fThrowAtFrame >= 0 && int(fFrameTimes.size()) > fThrowAtFrame)
        throw std::runtime_error("photo went missing");
    }
    if (rBitmap.size() != QSize(fWidth, fHeight) || rBitmap.format() != QImage::Format_RGB32)
      rBitmap = QImage(fWidth, fHeight, QImage::Format_RGB32);
    const bool flash = fFlashMs >= 0 && rTime >= fFlashMs;
    rBitmap.fill(flash ? QColor(250, 250, 250) : QColor(20, 30, 60));
    QPainter painter(&rBitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A ball that moves with time and a colour that drifts, so consecutive
    // frames differ.
    const double x = std::fmod(rTime * 0.2, double(fWidth));
    painter.setBrush(QColor::fromHsv((rTime / 10) % 360, 200, flash ? 120 : 220));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(x, fHeight / 2.0), fHeight / 8.0, fHeight / 8.0);
    painter.fillRect(QRect(0, 0, fWidth / 10, fHeight / 10), QColor(200, 40, 40));
  }
};

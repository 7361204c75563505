#pragma once
// Small real frame producers for the transition tests: a flat colour, a
// gradient with a marked corner, and one that records the times it is asked.

#include "base/FrameProducer.h"

#include <QColor>
#include <QImage>

#include <memory>
#include <mutex>
#include <vector>

class tColourProducerC final : public IFrameProducer {
public:
  tColourProducerC(QRgb rColour, int rWidth, int rHeight, int rStart = 0, int rStop = 100000)
      : fColour(rColour), fWidth(rWidth), fHeight(rHeight), fStart(rStart), fStop(rStop) {}
  int GetStartTime() const override { return fStart; }
  int GetStopTime() const override { return fStop; }
  void GetFrame(int rTime, QImage &rBitmap) const override {
    {
      std::lock_guard lock(fLock);
      fAsked.push_back(rTime);
    }
    QImage img(fWidth, fHeight, QImage::Format_RGB32);
    img.fill(fColour);
    rBitmap = img;
  }
  std::vector<int> Asked() const {
    std::lock_guard lock(fLock);
    return fAsked;
  }

private:
  QRgb fColour;
  int fWidth, fHeight, fStart, fStop;
  mutable std::mutex fLock;
  mutable std::vector<int> fAsked;
};

// Red grows with x, green with y, blue with the time (mod 256), so that
// positions, orientation and the time asked can all be read back.
class tGradientProducerC final : public IFrameProducer {
public:
  tGradientProducerC(int rWidth, int rHeight, int rStart = 0, int rStop = 100000)
      : fWidth(rWidth), fHeight(rHeight), fStart(rStart), fStop(rStop) {}
  int GetStartTime() const override { return fStart; }
  int GetStopTime() const override { return fStop; }
  void GetFrame(int rTime, QImage &rBitmap) const override {
    QImage img(fWidth, fHeight, QImage::Format_RGB32);
    for (int y = 0; y < fHeight; ++y) {
      auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
      for (int x = 0; x < fWidth; ++x)
        line[x] = qRgb(x * 255 / std::max(1, fWidth - 1), y * 255 / std::max(1, fHeight - 1),
                       ((rTime % 256) + 256) % 256);
    }
    rBitmap = img;
  }

private:
  int fWidth, fHeight, fStart, fStop;
};

// A frame split into four flat quadrants (top-left red, top-right green,
// bottom-left blue, bottom-right white): easy to tell a turned picture.
class tQuadrantProducerC final : public IFrameProducer {
public:
  tQuadrantProducerC(int rWidth, int rHeight) : fWidth(rWidth), fHeight(rHeight) {}
  int GetStartTime() const override { return 0; }
  int GetStopTime() const override { return 100000; }
  void GetFrame(int, QImage &rBitmap) const override {
    QImage img(fWidth, fHeight, QImage::Format_RGB32);
    for (int y = 0; y < fHeight; ++y) {
      auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
      for (int x = 0; x < fWidth; ++x) {
        const bool right = x >= fWidth / 2, bottom = y >= fHeight / 2;
        line[x] = !bottom ? (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0))
                          : (right ? qRgb(255, 255, 255) : qRgb(0, 0, 255));
      }
    }
    rBitmap = img;
  }

private:
  int fWidth, fHeight;
};

inline int MaxChannelDiff(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

// The largest channel difference over two same-sized pictures.
inline int MaxImageDiff(const QImage &a, const QImage &b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      worst = std::max(worst, MaxChannelDiff(a.pixel(x, y), b.pixel(x, y)));
  return worst;
}

#pragma once
// Frame buffers reused from frame to frame. A fresh 640x480 picture costs
// more than blending it: the allocator maps a new block and the kernel
// zeroes its pages on first touch.

#include <QImage>

// A picture borrowed from a small per-thread pool for the length of one
// frame: a transition renders its neighbours into these. Nested transitions
// (a neighbour that is itself a transition) each borrow their own. The
// picture goes back to the pool only if nobody else shares its pixels, so
// handing it on to the caller (by copy or swap) is safe.
class tScratchFrameC {
public:
  tScratchFrameC();
  ~tScratchFrameC();
  tScratchFrameC(const tScratchFrameC &) = delete;
  tScratchFrameC &operator=(const tScratchFrameC &) = delete;

  QImage &Image() { return fImage; }

private:
  QImage fImage;
};

// Makes rBitmap a Format_RGB32 picture of rWidth x rHeight whose pixels
// nobody else shares (their values undefined), keeping its buffer when it
// already is one: a shared picture would be copied whole by the first write.
void PrepareOwnFrame(QImage &rBitmap, int rWidth, int rHeight);

/*
 * Recycles frame pictures through a thread-local stack, which needs no lock, and gives callers
 * pictures they can write without a copy.
 */
#include "render/kinds/ScratchFrame.h"

#include <utility>
#include <vector>

namespace {
// Two neighbours per transition, a level or two of nesting.
constexpr std::size_t kKept = 4;

std::vector<QImage> &Pool() {
  thread_local std::vector<QImage> pool;
  return pool;
}
} // namespace

tScratchFrameC::tScratchFrameC() {
  std::vector<QImage> &pool = Pool();
  if (!pool.empty()) {
    // The picture still has the size and pixels of its last use.
    fImage = std::move(pool.back());
    pool.pop_back();
  }
}

tScratchFrameC::~tScratchFrameC() {
  std::vector<QImage> &pool = Pool();
  // A null picture does not count as detached, so it is not pooled.
  if (fImage.isDetached() && pool.size() < kKept)
    pool.push_back(std::move(fImage));
}

void PrepareOwnFrame(QImage &rBitmap, int rWidth, int rHeight) {
  if (rBitmap.width() != rWidth || rBitmap.height() != rHeight ||
      rBitmap.format() != QImage::Format_RGB32 || !rBitmap.isDetached())
    rBitmap = QImage(rWidth, rHeight, QImage::Format_RGB32);
}

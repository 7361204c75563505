#include "ui/preview/TPreviewPicture.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

TPreviewPicture::TPreviewPicture(QWidget *rParent) : QWidget(rParent) {
  // Every pixel is painted each time: no background to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewPicture::ShowFrame(const QImage &rFrame) {
  // The existing pixels are overwritten only when size, format and stride all match, because the
  // byte count is taken from rFrame alone.
  if (fPicture.size() == rFrame.size() && fPicture.format() == rFrame.format() &&
      fPicture.bytesPerLine() == rFrame.bytesPerLine())
    std::memcpy(fPicture.bits(), rFrame.constBits(), size_t(rFrame.sizeInBytes()));
  else
    fPicture = rFrame.copy();
  update();
}

void TPreviewPicture::Clear() {
  fPicture = QImage();
  update();
}

void TPreviewPicture::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  // A frame narrower or lower than the picture (a wide, square or portrait
  // video) stands in its middle on black; a full-size one from the corner.
  if (!fPicture.isNull())
    painter.drawImage(QPoint(std::max(0, (width() - fPicture.width()) / 2),
                             std::max(0, (height() - fPicture.height()) / 2)),
                      fPicture);
}

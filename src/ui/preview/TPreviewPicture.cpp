/*
 * Holds the latest frame and asks for a repaint, which fills the widget with black before drawing
 * the frame over it.
 */
#include "ui/preview/TPreviewPicture.h"

#include <QPainter>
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
  if (!fPicture.isNull())
    painter.drawImage(QPoint(0, 0), fPicture);
}

#include "PhotoDrag.h"

#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QUrl>
#include <algorithm>

QStringList PhotoPathsOf(const QMimeData *rData) {
  if (!rData || !rData->hasFormat(QString::fromLatin1(kPhotoMimeType)))
    return {};
  return QString::fromUtf8(rData->data(QString::fromLatin1(kPhotoMimeType)))
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString PhotoPathOf(const QMimeData *rData) {
  const QStringList paths = PhotoPathsOf(rData);
  return paths.isEmpty() ? QString() : paths.front();
}

QMimeData *NewPhotoMimeData(const QStringList &rPaths) {
  auto *data = new QMimeData;
  data->setData(QString::fromLatin1(kPhotoMimeType), rPaths.join(QLatin1Char('\n')).toUtf8());
  QList<QUrl> urls;
  for (const QString &path : rPaths)
    urls << QUrl::fromLocalFile(path);
  data->setUrls(urls);
  return data;
}

TImageX::TImageX(QObject *rSource, const QString &rPath) : QDrag(rSource), fPaths{rPath} {
  setMimeData(NewPhotoMimeData(fPaths));
}

TImageX::TImageX(QObject *rSource, const QStringList &rPaths, const QList<QImage> &rPile,
                 QPoint rHotSpot, QSize rCell)
    : QDrag(rSource), fPaths(rPaths) {
  setMimeData(NewPhotoMimeData(fPaths));
  if (rPaths.size() <= 1) {
    SetPicture(rPile.value(0), rHotSpot, rCell);
    return;
  }
  setPixmap(PiledDragPicture(rPile, int(rPaths.size())));
  SetHotSpot(rHotSpot, rCell);
}

QPixmap PiledDragPicture(const QList<QImage> &rPile, int rCount) {
  constexpr int kStep = 5;
  const int shown = std::clamp(int(rPile.size()), 1, kDragPileSize);
  const QSize card = kDragImageSize - QSize((shown - 1) * kStep, (shown - 1) * kStep);
  QPixmap pixmap(kDragImageSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // From the back of the pile to its top: each card a step lower and more
  // to the left than the one behind it.
  for (int i = shown - 1; i >= 0; --i) {
    const QRect area(QPoint((shown - 1 - i) * kStep, i * kStep), card);
    const QImage picture = rPile.value(i);
    QRect at = area;
    if (!picture.isNull()) {
      const QSize fitted = picture.size().scaled(card, Qt::KeepAspectRatio);
      at = QRect(QPoint(0, 0), fitted);
      at.moveCenter(area.center());
      painter.setOpacity(0.85);
      painter.drawImage(at, picture);
    } else {
      painter.setOpacity(0.6);
      painter.fillRect(at, Qt::lightGray);
    }
    painter.setOpacity(1);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(at.adjusted(0, 0, -1, -1));
  }
  if (rCount > 1) {
    const QString count = QString::number(rCount);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(13);
    painter.setFont(font);
    const int width = std::max(24, QFontMetrics(font).horizontalAdvance(count) + 12);
    const QRect badge(kDragImageSize.width() - width - 1, 1, width, 24);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(200, 30, 40));
    painter.drawRoundedRect(badge, 12, 12);
    painter.drawText(badge, Qt::AlignCenter, count);
  }
  return pixmap;
}

TImageX::TImageX(QObject *rSource, const QString &rPath, const QImage &rThumbnail, QPoint rHotSpot,
                 QSize rCell)
    : TImageX(rSource, rPath) {
  SetPicture(rThumbnail, rHotSpot, rCell);
}

void TImageX::SetPicture(const QImage &rPicture, QPoint rHotSpot, QSize rArea) {
  QPixmap pixmap(kDragImageSize);
  pixmap.fill(Qt::transparent);
  if (!rPicture.isNull()) {
    const QImage fitted =
        rPicture.scaled(kDragImageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&pixmap);
    painter.setOpacity(0.75);
    painter.drawImage((kDragImageSize.width() - fitted.width()) / 2,
                      (kDragImageSize.height() - fitted.height()) / 2, fitted);
  }
  setPixmap(pixmap);
  SetHotSpot(rHotSpot, rArea);
}

void TImageX::SetHotSpot(QPoint rHotSpot, QSize rArea) {
  // The point under the cursor keeps its place in the smaller picture.
  const int w = std::max(1, rArea.width());
  const int h = std::max(1, rArea.height());
  setHotSpot(QPoint(
      std::clamp(rHotSpot.x() * kDragImageSize.width() / w, 0, kDragImageSize.width() - 1),
      std::clamp(rHotSpot.y() * kDragImageSize.height() / h, 0, kDragImageSize.height() - 1)));
}

TImageX2::TImageX2(QObject *rSource, const QString &rPath, const QImage &rPicture, QPoint rHotSpot,
                   QSize rShownArea)
    : TImageX(rSource, rPath) {
  // The displayed picture is stretched to the whole drag image.
  QPixmap pixmap =
      QPixmap::fromImage(rPicture.isNull() ? QImage()
                                           : rPicture.scaled(kDragImageSize, Qt::IgnoreAspectRatio,
                                                             Qt::SmoothTransformation));
  if (pixmap.isNull()) {
    SetPicture({}, rHotSpot, rShownArea);
    return;
  }
  // The picture already has the exact drag image size, so the proportional fit in SetPicture
  // leaves it unchanged.
  SetPicture(pixmap.toImage(), rHotSpot, rShownArea);
}

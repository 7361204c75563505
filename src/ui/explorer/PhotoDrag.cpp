#include "PhotoDrag.h"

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

TImageX::TImageX(QObject *rSource, const QString &rPath) : QDrag(rSource), fPath(rPath) {
  setMimeData(NewPhotoMimeData({rPath}));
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
  SetPicture(pixmap.toImage(), rHotSpot, rShownArea);
}

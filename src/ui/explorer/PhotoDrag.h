#pragma once
// The drag objects that carry a photo from the explorer to the photo
// timeline. The mime data holds the photo's full path in the editor's own
// format, and a text/uri-list so that other programs take the file too.

#include <QDrag>
#include <QImage>
#include <QString>
#include <QStringList>

class QMimeData;

// The editor's own mime type: the photos' full paths in UTF-8, one per line
// (a drag may carry several photos).
inline constexpr auto kPhotoMimeType = "application/x-vantorel-photo";
// The size of the picture that follows the cursor.
inline constexpr QSize kDragImageSize{176, 132};
// A drag of several photos shows at most this many thumbnails, piled.
inline constexpr int kDragPileSize = 4;

// The first photo a drop carries, or an empty string.
QString PhotoPathOf(const QMimeData *rData);
// Every photo a drop carries in the editor's own format, in their order.
QStringList PhotoPathsOf(const QMimeData *rData);
// Mime data carrying rPaths in the editor's own format and as a uri-list.
QMimeData *NewPhotoMimeData(const QStringList &rPaths);

// A drag from a thumbnail: the drag image holds the thumbnail, and its hot
// spot lies where the cursor lay on it (rHotSpot within rCell, the
// thumbnail's cell in the view).
class TImageX : public QDrag {
  Q_OBJECT
public:
  TImageX(QObject *rSource, const QString &rPath, const QImage &rThumbnail, QPoint rHotSpot,
          QSize rCell);
  // Several photos, carried in the order of rPaths: the drag image piles up
  // rPile's thumbnails (the first on top, at most kDragPileSize) with the
  // number of photos in a badge. One photo looks as above.
  TImageX(QObject *rSource, const QStringList &rPaths, const QList<QImage> &rPile, QPoint rHotSpot,
          QSize rCell);
  QString Path() const { return fPaths.value(0); }
  QStringList Paths() const { return fPaths; }

protected:
  TImageX(QObject *rSource, const QString &rPath);
  void SetPicture(const QImage &rPicture, QPoint rHotSpot, QSize rArea);

private:
  void SetHotSpot(QPoint rHotSpot, QSize rArea);

  QStringList fPaths;
};

// The drag image of several photos: up to kDragPileSize of rPile's pictures
// piled a few pixels apart, the first on top, and a badge with rCount.
QPixmap PiledDragPicture(const QList<QImage> &rPile, int rCount);

// A drag from the single-image view: the drag image is the displayed
// picture scaled to the drag image size.
class TImageX2 : public TImageX {
  Q_OBJECT
public:
  TImageX2(QObject *rSource, const QString &rPath, const QImage &rPicture, QPoint rHotSpot,
           QSize rShownArea);
};

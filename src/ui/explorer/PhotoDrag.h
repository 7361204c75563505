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
  QString Path() const { return fPath; }

protected:
  TImageX(QObject *rSource, const QString &rPath);
  void SetPicture(const QImage &rPicture, QPoint rHotSpot, QSize rArea);

private:
  QString fPath;
};

// A drag from the single-image view: the drag image is the displayed
// picture scaled to the drag image size.
class TImageX2 : public TImageX {
  Q_OBJECT
public:
  TImageX2(QObject *rSource, const QString &rPath, const QImage &rPicture, QPoint rHotSpot,
           QSize rShownArea);
};

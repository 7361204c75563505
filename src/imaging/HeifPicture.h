#pragma once
// A HEIF picture (HEIC, as phones shoot them; AVIF) read through libheif:
// its size first, so that memory is granted before the pixels are decoded,
// then the picture with its stored rotation and mirroring applied.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

struct heif_context;
struct heif_image_handle;

// Whether the first bytes of a file are those of a HEIF file libheif reads.
bool LooksLikeHeif(const QByteArray &rHead);

class tHeifPictureC {
public:
  // Reads the file's boxes (not its picture data yet); Error() says why not.
  explicit tHeifPictureC(const QString &rPath);
  ~tHeifPictureC();
  tHeifPictureC(const tHeifPictureC &) = delete;
  tHeifPictureC &operator=(const tHeifPictureC &) = delete;

  const QString &Error() const { return fError; }
  // As shown: after its rotation.
  QSize Size() const { return fSize; }
  bool HasAlpha() const { return fAlpha; }
  // The picture as RGB32, or ARGB32 with its alpha; null with rError set.
  QImage Decode(QString &rError) const;

private:
  heif_context *fContext = nullptr;
  heif_image_handle *fHandle = nullptr;
  QString fError;
  QSize fSize;
  bool fAlpha = false;
};

/*
 * Builds the page address by cutting the upload address at its last "/upload/".
 */
#include "VideoPage.h"

#include <QUrl>

QString VideoPageAddress(const QString &rUploadUrl, const QString &rVidid) {
  QUrl page(rUploadUrl);
  const QString path = page.path();
  const qsizetype upload = path.lastIndexOf(QLatin1String("/upload/"));
  if (upload < 0 || rVidid.isEmpty() || !page.isValid())
    return {};
  // "/base/upload/7" with "ab" gives "/base/v/ab".
  page.setPath(path.left(upload) + QLatin1String("/v/") + rVidid);
  // A null string removes the "?" too; an empty one would keep it.
  page.setQuery(QString());
  page.setFragment(QString());
  return page.toString();
}

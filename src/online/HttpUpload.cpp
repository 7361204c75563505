/*
 * Uploads a file with one blocking PUT, read from disk as it is sent. The content type comes from
 * the file's suffix, and an answer outside 2xx becomes an exception whose text joins the status
 * with the service's own short message.
 */
#include "HttpUpload.h"

#include "VnConnectErrors.h"

#include <QFile>
#include <QFileInfo>

namespace {
QByteArray ContentType(const QString &rFile) {
  // Only the part after the last dot counts, in any case: "clip.final.MP4" gives "mp4".
  const QString suffix = QFileInfo(rFile).suffix().toLower();
  if (suffix == "wmv" || suffix == "asf")
    return "video/x-ms-asf";
  if (suffix == "mp4")
    return "video/mp4";
  return "application/octet-stream";
}
} // namespace

void UploadFile(const QUrl &rUrl, const QString &rFile,
                const std::function<void(qint64, qint64)> &rOnProgress,
                const tHttpLimitsR &rLimits) {
  QFile file(rFile);
  if (!file.open(QIODevice::ReadOnly))
    throw EVnConnectTransport(QString("cannot read \"%1\": %2").arg(rFile, file.errorString()));
  QNetworkRequest request(rUrl);
  request.setHeader(QNetworkRequest::ContentTypeHeader, ContentType(rFile));
  request.setHeader(QNetworkRequest::ContentLengthHeader, file.size());
  tHttpExchangeC exchange(rLimits);
  // Qt ends a transfer with a report of (0, 0), which says nothing.
  const auto progress = [&rOnProgress](qint64 rSent, qint64 rTotal) {
    if (rOnProgress && rTotal > 0)
      rOnProgress(rSent, rTotal);
  };
  const tHttpAnswerR answer = exchange.Put(request, file, progress);
  // Integer division maps 200 to 299 to 2; a redirect such as 302 gives 3 and counts as refused,
  // since redirects are not followed.
  if (answer.fStatus / 100 == 2)
    return;
  QString message = QString("the upload to %1 was refused: HTTP %2 %3")
                        .arg(rUrl.toDisplayString())
                        .arg(answer.fStatus)
                        .arg(answer.fReason)
                        .trimmed();
  // A short plain-text body is the service's reason; anything else (a page
  // of HTML) is left out.
  const QString body = QString::fromUtf8(answer.fBody.left(300)).simplified();
  // The body was cut to 300 bytes before decoding, and simplified() folded its line breaks, so the
  // message stays on one line.
  if (!body.isEmpty() && !body.startsWith('<'))
    message += ": " + body;
  throw EVnConnectTransport(message);
}

/*
 * Sends one file with an HTTP PUT and reports the outcome through Done. Start opens the file and
 * hands it to the network; progress in either direction restarts the stall timer, and the reply's
 * end leads to replied, which sorts the result. Every outcome passes through finish, where fEnded
 * lets the first one count and is never reset, so an object serves one upload.
 */
#include "TUploadPut.h"

#include "online/VnConnectErrors.h"

#include <QFileInfo>
#include <QNetworkProxy>
#include <QNetworkReply>

namespace {
QByteArray ContentType(const QString &rFile) {
  // The case of the suffix does not matter: "A.MP4" gives video/mp4. Everything else, "upload.wmv"
  // included, gets the second type.
  const QString suffix = QFileInfo(rFile).suffix().toLower();
  if (suffix == "mp4")
    return "video/mp4";
  return "video/x-ms-asf";
}
} // namespace

TUploadPut::TUploadPut(const QString &rLocalFile, const QUrl &rUrl, const tHttpLimitsR &rLimits,
                       QObject *rParent)
    : QObject(rParent), fLocalFile(rLocalFile), fUrl(rUrl), fLimits(rLimits), fFile(rLocalFile) {
  fManager.setProxy(QNetworkProxy::NoProxy);
  fStall.setSingleShot(true);
  fStall.setInterval(fLimits.fTimeoutMs);
  connect(&fStall, &QTimer::timeout, this, [this] {
    // Set before abort, because abort makes the reply finish and replied reads the flag to tell a
    // stall from other failures.
    fStalled = true;
    if (fReply)
      fReply->abort();
  });
}

TUploadPut::~TUploadPut() {
  if (fReply) {
    // Aborting emits finished at once; without the disconnect, replied would run on an object
    // being destroyed.
    fReply->disconnect(this);
    fReply->abort();
    fReply->deleteLater();
  }
}

void TUploadPut::Start() {
  QNetworkRequest request;
  try {
    if (!fFile.open(QIODevice::ReadOnly))
      throw EVnConnectTransport(
          QString("cannot read \"%1\": %2").arg(fLocalFile, fFile.errorString()));
    request = tHttpExchangeC::Prepare(QNetworkRequest(fUrl), fLimits);
  } catch (const EVnConnectTransport &e) {
    const QString message = QString::fromStdString(e.what());
    // Reported from the event loop, so Done never arrives inside Start. With this as context, the
    // report is dropped if the upload is deleted first.
    QTimer::singleShot(0, this, [this, message] { finish(tUploadStatusE::eFailed, {message}); });
    return;
  }
  request.setHeader(QNetworkRequest::ContentTypeHeader, ContentType(fLocalFile));
  request.setHeader(QNetworkRequest::ContentLengthHeader, fFile.size());
  // The stall timer is the only time-out: a long upload that moves is fine.
  request.setTransferTimeout(0);
  fClock.start();
  // The reply reads from fFile while it sends, so the file has to stay open and alive during the
  // transfer.
  fReply = fManager.put(request, &fFile);
  fStall.start();
  connect(fReply, &QNetworkReply::uploadProgress, this, [this](qint64 rSent, qint64 rTotal) {
    fStall.start();
    // Qt ends a transfer with a report of (0, 0), which says nothing.
    if (rTotal <= 0)
      return;
    // The speed is the average since the start: 1048576 bytes after 2 seconds give 524288 bytes
    // per second.
    const double elapsed = fClock.elapsed() / 1000.0;
    emit BlockSent(rSent, rTotal, elapsed > 0 ? rSent / elapsed : 0.0, elapsed);
  });
  connect(fReply, &QNetworkReply::downloadProgress, this, [this] { fStall.start(); });
  connect(fReply, &QNetworkReply::finished, this, &TUploadPut::replied);
}

void TUploadPut::Stop() {
  if (fEnded)
    return;
  if (fReply) {
    fReply->disconnect(this);
    fReply->abort();
    fReply->deleteLater();
    fReply = nullptr;
  }
  finish(tUploadStatusE::eStopped, {});
}

void TUploadPut::replied() {
  QNetworkReply *reply = fReply;
  // Cleared first, so that neither Stop nor the destructor touches a finished reply; the local
  // pointer stays valid until control returns to the event loop.
  fReply = nullptr;
  if (!reply)
    return;
  reply->deleteLater();
  fStall.stop();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (fStalled) {
    finish(tUploadStatusE::eFailed, {QString("the upload to %1 stalled: nothing moved for %2 s")
                                         .arg(fUrl.toDisplayString())
                                         .arg(fLimits.fTimeoutMs / 1000.0)});
    return;
  }
  // Without an HTTP answer the attribute is missing and converts to 0.
  if (status == 0) {
    finish(
        tUploadStatusE::eFailed,
        {QString("the upload to %1 failed: %2").arg(fUrl.toDisplayString(), reply->errorString())});
    return;
  }
  // Integer division accepts 200 to 299; 404 gives 4 and goes on to the refusal below.
  if (status / 100 == 2) {
    finish(tUploadStatusE::eSuccess, {});
    return;
  }
  // The service answered, but not with the file taken: its reason, when it
  // gives one in plain text, is part of the error.
  QString message =
      QString("the upload to %1 was refused: HTTP %2 %3")
          .arg(fUrl.toDisplayString())
          .arg(status)
          .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
          .trimmed();
  // At most 300 bytes are taken, with white space collapsed; a body starting with "<" is treated
  // as markup and left out.
  const QString body = QString::fromUtf8(reply->read(300)).simplified();
  if (!body.isEmpty() && !body.startsWith('<'))
    message += ": " + body;
  finish(tUploadStatusE::eFinishedWithErrors, {message});
}

void TUploadPut::finish(tUploadStatusE rStatus, const QStringList &rErrors) {
  if (fEnded)
    return;
  fEnded = true;
  fStall.stop();
  // The file stays open until the upload is freed: the network may still
  // hold its reading end.
  fStatus = rStatus;
  // Stored before Done is emitted, because its receiver reads the errors from there.
  fErrors = rErrors;
  emit Done(rStatus);
}

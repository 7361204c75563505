/*
 * Streams one HTTP answer into a QSaveFile and reports the outcome by signals. Start opens the
 * file and sends the request, onReadyRead writes the blocks, and onFinished either commits the
 * file or reports why not. fReply marks a running download, and fProblem carries a reason of our
 * own from onReadyRead to onFinished. Every way of giving up a transfer goes through drop, which
 * ends the reply and discards the uncommitted file.
 */
#include "FileDownload.h"

#include "online/HttpExchange.h"
#include "online/VnConnectErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSaveFile>

tFileDownloadC::tFileDownloadC(const QUrl &rUrl, const QString &rTarget,
                               const tDownloadLimitsR &rLimits, QObject *rParent)
    : QObject(rParent), fUrl(rUrl), fTarget(rTarget), fLimits(rLimits),
      fManager(new QNetworkAccessManager(this)) {
  // Connects directly, whatever proxy the application has set.
  fManager->setProxy(QNetworkProxy::NoProxy);
}

tFileDownloadC::~tFileDownloadC() {
  drop();
}

// Does nothing when no download is running, so Start and the destructor can call it freely.
void tFileDownloadC::drop() {
  if (fReply) {
    QNetworkReply *reply = fReply;
    // Cleared and disconnected before the abort, which emits finished at once and would otherwise
    // lead back into onFinished.
    fReply = nullptr;
    reply->disconnect(this);
    reply->abort();
    // Deleted later, because this can run inside a signal of the reply itself.
    reply->deleteLater();
  }
  // Not committed: the temporary file goes with it.
  fFile.reset();
}

void tFileDownloadC::Start() {
  drop();
  fReceived = 0;
  fProblem.clear();
  try {
    tHttpExchangeC::CheckAddress(fUrl);
  } catch (const EVnConnectTransport &e) {
    // Reported as every other failure is: later, from the event loop.
    const QString reason = QString::fromStdString(e.what());
    // Queued, so that a caller can still connect to Failed after Start returns; with this as
    // context the call is dropped if the object is gone by then.
    QMetaObject::invokeMethod(
        this, [this, reason] { emit Failed(reason); }, Qt::QueuedConnection);
    return;
  }
  QDir().mkpath(QFileInfo(fTarget).path());
  fFile = std::make_unique<QSaveFile>(fTarget);
  if (!fFile->open(QIODevice::WriteOnly)) {
    const QString reason = QString("cannot write \"%1\": %2").arg(fTarget, fFile->errorString());
    fFile.reset();
    QMetaObject::invokeMethod(
        this, [this, reason] { emit Failed(reason); }, Qt::QueuedConnection);
    return;
  }
  QNetworkRequest request(fUrl);
  // A redirect is not followed; it arrives as its 3xx status, which onFinished reports as a
  // failure.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(fLimits.fTimeoutMs);
  request.setHeader(QNetworkRequest::UserAgentHeader, kDownloadUserAgent);
  // The bytes as they are: archives are compressed already, and the
  // length the server names is then that of the file.
  request.setRawHeader("Accept-Encoding", "identity");
  // Started before the request, so the speed is an average that includes the time to connect.
  fClock.start();
  fReply = fManager->get(request);
  connect(fReply, &QNetworkReply::readyRead, this, &tFileDownloadC::onReadyRead);
  connect(fReply, &QNetworkReply::finished, this, &tFileDownloadC::onFinished);
}

void tFileDownloadC::Cancel() {
  if (!IsRunning())
    return;
  drop();
  emit Cancelled();
}

void tFileDownloadC::onReadyRead() {
  // An abort of ours ends the reply at once, closed.
  if (!fReply || !fReply->isOpen() || !fProblem.isEmpty())
    return;
  const int status = fReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Integer division keeps the first digit: 206 gives 2 and passes, 404 gives 4.
  if (status / 100 != 2) {
    // An error page is not the file; onFinished reports the status.
    fReply->readAll();
    return;
  }
  const QByteArray block = fReply->readAll();
  fReceived += block.size();
  if (fReceived > fLimits.fMaxBytes) {
    // Set before the abort, which runs onFinished at once; without it the failure would be taken
    // for a time-out.
    fProblem =
        QString("%1 is larger than %2 bytes").arg(fUrl.toDisplayString()).arg(fLimits.fMaxBytes);
    fReply->abort();
    return;
  }
  if (fFile->write(block) != block.size()) {
    fProblem = QString("cannot write \"%1\": %2").arg(fTarget, fFile->errorString());
    fReply->abort();
    return;
  }
  tDownloadProgressR progress;
  progress.fReceived = fReceived;
  // A missing length header reads as 0, which stands for an unknown total.
  progress.fTotal =
      qMax<qint64>(0, fReply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
  progress.fElapsedSeconds = fClock.elapsed() / 1000.0;
  progress.fBytesPerSecond =
      progress.fElapsedSeconds > 0 ? fReceived / progress.fElapsedSeconds : 0.0;
  emit Progress(progress);
}

void tFileDownloadC::onFinished() {
  if (!fReply)
    return;
  // Takes the bytes that are still buffered, so that the length comparison below counts them.
  onReadyRead();
  const QString address = fUrl.toDisplayString();
  const QNetworkReply::NetworkError error = fReply->error();
  const QVariant status = fReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const QVariant length = fReply->header(QNetworkRequest::ContentLengthHeader);
  QString reason = fProblem;
  // The first reason that fits wins. Our own comes first, since our abort also shows up as a
  // cancelled operation. The HTTP status precedes the network error because Qt reports a 404 as
  // both. The length is compared last, to catch a connection closed early, for example after 700
  // of 1000 bytes.
  if (reason.isEmpty() &&
      (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError))
    reason = QString("%1 sent nothing for %2 s").arg(address).arg(fLimits.fTimeoutMs / 1000.0);
  else if (reason.isEmpty() && status.isValid() && status.toInt() / 100 != 2)
    reason = QString("%1: HTTP %2 %3")
                 .arg(address)
                 .arg(status.toInt())
                 .arg(fReply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                 .trimmed();
  else if (reason.isEmpty() && error != QNetworkReply::NoError)
    reason = QString("%1: %2").arg(address, fReply->errorString());
  else if (reason.isEmpty() && length.isValid() && length.toLongLong() != fReceived)
    reason = QString("%1 ended after %2 of %3 bytes")
                 .arg(address)
                 .arg(fReceived)
                 .arg(length.toLongLong());
  if (!reason.isEmpty()) {
    fail(reason);
    return;
  }
  fReply->deleteLater();
  // Cleared before the signals, so IsRunning is already false in their slots and a slot may call
  // Start again.
  fReply = nullptr;
  // Only here does the file get its real name.
  if (!fFile->commit()) {
    const QString problem = QString("cannot write \"%1\": %2").arg(fTarget, fFile->errorString());
    fFile.reset();
    emit Failed(problem);
    return;
  }
  fFile.reset();
  emit Succeeded(fTarget);
}

void tFileDownloadC::fail(const QString &rReason) {
  // Comes before the signal, so that a slot can restart the download without this call ending it.
  drop();
  emit Failed(rReason);
}

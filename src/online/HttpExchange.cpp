/*
 * Carries out HTTP requests on Qt Network and turns each outcome into an answer or an exception.
 * Post, Put and Get pass their request through Prepare, start it on the shared manager and hand
 * the reply to await, which spins a local event loop until the reply finishes. ReadReply then
 * sorts the finished reply: outgrown, stalled, broken connection, or an HTTP answer of whatever
 * status.
 */
#include "HttpExchange.h"

#include "VnConnectErrors.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <memory>

void tHttpExchangeC::CheckAddress(const QUrl &rUrl) {
  const QString scheme = rUrl.scheme().toLower();
  const QString host = rUrl.host();
  // An address without a scheme, such as "example.org/x", parses as a bare path with an empty host
  // and is refused here.
  if (!rUrl.isValid() || host.isEmpty() || (scheme != "http" && scheme != "https"))
    throw EVnConnectTransport(
        QString("\"%1\" is not an http:// or https:// address").arg(rUrl.toDisplayString()));
  if (scheme == "http" && host.compare("localhost", Qt::CaseInsensitive) != 0 &&
      !QHostAddress(host).isLoopback())
    throw EVnConnectTransport(QString("\"%1\" must use https://: plain http:// is accepted only "
                                      "for this machine's loopback address")
                                  .arg(rUrl.toDisplayString()));
}

tHttpExchangeC::tHttpExchangeC(const tHttpLimitsR &rLimits) : fLimits(rLimits) {
  // Requests go straight to the host, whatever proxy the application has set.
  fManager.setProxy(QNetworkProxy::NoProxy);
}

QNetworkRequest tHttpExchangeC::Prepare(QNetworkRequest rRequest, const tHttpLimitsR &rLimits) {
  CheckAddress(rRequest.url());
  // A redirect could lead a request with a password to a plain http:// host.
  rRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::ManualRedirectPolicy);
  rRequest.setTransferTimeout(rLimits.fTimeoutMs);
  return rRequest;
}

tHttpAnswerR tHttpExchangeC::Post(QNetworkRequest rRequest, const QByteArray &rBody) {
  const QNetworkRequest request = Prepare(std::move(rRequest), fLimits);
  return await(fManager.post(request, rBody));
}

tHttpAnswerR tHttpExchangeC::Put(QNetworkRequest rRequest, QIODevice &rBody,
                                 const std::function<void(qint64, qint64)> &rOnUpload) {
  const QNetworkRequest request = Prepare(std::move(rRequest), fLimits);
  // The device is read while await spins its loop, so it must be open for reading and outlive this
  // call.
  return await(fManager.put(request, &rBody), rOnUpload);
}

tHttpAnswerR tHttpExchangeC::Get(QNetworkRequest rRequest) {
  const QNetworkRequest request = Prepare(std::move(rRequest), fLimits);
  return await(fManager.get(request));
}

tHttpAnswerR tHttpExchangeC::await(QNetworkReply *rReply,
                                   const std::function<void(qint64, qint64)> &rOnUpload) {
  // Takes ownership, so the reply is deleted on return and also when ReadReply throws.
  const std::unique_ptr<QNetworkReply> reply(rReply);
  bool tooLarge = false;
  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QObject::connect(reply.get(), &QNetworkReply::downloadProgress,
                   [&](qint64 rReceived, qint64 rTotal) {
                     // The total is -1 while the length is unknown, so the larger of the two
                     // counts. A reply announcing 20 MiB against the default 16 MiB is cut at its
                     // first progress report, and one of exactly the limit passes.
                     if (!tooLarge && qMax(rReceived, rTotal) > fLimits.fMaxReplyBytes) {
                       // Set before abort(), which itself makes the reply finish and may report
                       // again.
                       tooLarge = true;
                       reply->abort();
                     }
                   });
  // An empty std::function would throw when called, so it is never connected.
  if (rOnUpload)
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, rOnUpload);
  // A reply that has already finished sends no further signal, and the loop would then wait
  // forever.
  if (!reply->isFinished())
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  return ReadReply(*reply, tooLarge, fLimits);
}

tHttpAnswerR tHttpExchangeC::ReadReply(QNetworkReply &rReply, bool rTooLarge,
                                       const tHttpLimitsR &rLimits) {
  QNetworkReply *reply = &rReply;
  const QString address = reply->url().toDisplayString();
  // Tested first, since our own abort also leaves OperationCanceledError and would otherwise be
  // reported as a stall.
  if (rTooLarge)
    throw EVnConnectTransport(QString("the answer of %1 is larger than %2 bytes")
                                  .arg(address)
                                  .arg(rLimits.fMaxReplyBytes));
  // The transfer time-out aborts the reply: an aborted reply we did not
  // abort ourselves is one that stalled, before or after its headers.
  const QNetworkReply::NetworkError error = reply->error();
  if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
    throw EVnConnectTransport(
        QString("%1 did not answer within %2 s").arg(address).arg(rLimits.fTimeoutMs / 1000.0));
  // Below 200 are the errors of the connection and the proxy; above, the
  // HTTP statuses, which the caller reads.
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // A 404 carries error 203 and passes on as an answer. A connection lost after the headers has a
  // valid status but an error below 200, so it throws instead of returning a cut-off body.
  if (!status.isValid() || (error != QNetworkReply::NoError && error < 200))
    throw EVnConnectTransport(QString("%1: %2").arg(address, reply->errorString()));
  tHttpAnswerR answer;
  answer.fStatus = status.toInt();
  answer.fReason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  answer.fBody = reply->readAll();
  return answer;
}

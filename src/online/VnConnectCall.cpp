/*
 * Runs one HTTP POST per call object and turns the outcome into a single Finished or Failed
 * signal. The client's operations build a request, and make() wraps it in a tVnCallC that posts
 * from its constructor through the client's shared network manager. The reply passes through
 * ReadReply, ReadSoapAnswer and the request's own decoder, whose service exceptions end in fail().
 * fDone guards the single report, and the object schedules its own deletion afterwards.
 */
#include "VnConnectCall.h"

#include "ServiceSettings.h"
#include "VnConnectErrors.h"

#include "project/options/Options.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

tVnCallC::tVnCallC(tVnRequestR rRequest, const QUrl &rEndpoint, const tHttpLimitsR &rLimits,
                   QNetworkAccessManager &rManager, QObject *rParent)
    : QObject(rParent), fRequest(std::move(rRequest)), fEndpoint(rEndpoint), fLimits(rLimits) {
  start(rManager);
}

tVnCallC::~tVnCallC() {
  if (fReply) {
    // Disconnected first because abort() emits finished(), which would otherwise call replied() on
    // an object being destroyed.
    fReply->disconnect(this);
    fReply->abort();
    fReply->deleteLater();
  }
}

void tVnCallC::start(QNetworkAccessManager &rManager) {
  QNetworkRequest request;
  try {
    request = tHttpExchangeC::Prepare(SoapHttpRequest(fEndpoint, fRequest.fOperation), fLimits);
  } catch (const EVnConnectTransport &e) {
    // Reported once the caller has connected to the signals.
    const QString message = QString::fromStdString(e.what());
    QTimer::singleShot(0, this, [this, message] { fail(false, message); });
    return;
  }
  fReply = rManager.post(request, fRequest.fEnvelope);
  connect(fReply, &QNetworkReply::downloadProgress, this, [this](qint64 rReceived, qint64 rTotal) {
    // The announced total counts as well as the bytes received, so an oversized reply is cut
    // early: with a limit of 1000, 10 of 2000 aborts at once. An unknown total is -1, and then the
    // received count decides. The flag is set before abort() because that call emits finished(),
    // and replied() passes the flag on to ReadReply.
    if (!fTooLarge && qMax(rReceived, rTotal) > fLimits.fMaxReplyBytes) {
      fTooLarge = true;
      fReply->abort();
    }
  });
  connect(fReply, &QNetworkReply::finished, this, &tVnCallC::replied);
}

void tVnCallC::Cancel() {
  // Set first so that a failure already queued by start() finds the call done and emits nothing.
  fDone = true;
  if (fReply) {
    fReply->disconnect(this);
    fReply->abort();
    fReply->deleteLater();
    fReply = nullptr;
  }
  deleteLater();
}

void tVnCallC::replied() {
  if (fDone || !fReply)
    return;
  QNetworkReply *reply = fReply;
  // Cleared so that Cancel() or the destructor, perhaps run by a receiver of the signal below,
  // leaves the finished reply alone. The reply is deleted later because its own signal is still
  // being delivered.
  fReply = nullptr;
  reply->deleteLater();
  try {
    const tHttpAnswerR answer = tHttpExchangeC::ReadReply(*reply, fTooLarge, fLimits);
    const std::unique_ptr<tSoapReplyC> soap = ReadSoapAnswer(fEndpoint, answer);
    fResult = fRequest.fDecode(*soap);
  } catch (const EVnConnectFault &e) {
    fail(true, e.fFaultString);
    return;
  } catch (const EVnConnectTransport &e) {
    fail(false, QString::fromStdString(e.what()));
    return;
  }
  fDone = true;
  // A receiver may delete or cancel the call while it reports.
  const QPointer<tVnCallC> self(this);
  emit Finished(this);
  if (self)
    deleteLater();
}

void tVnCallC::fail(bool rFault, const QString &rMessage) {
  if (fDone)
    return;
  fDone = true;
  fFault = rFault;
  fMessage = rMessage;
  const QPointer<tVnCallC> self(this);
  emit Failed(this);
  if (self)
    deleteLater();
}

tVnConnectAsyncC::tVnConnectAsyncC(QObject *rParent, const QUrl &rEndpoint)
    : QObject(rParent), fEndpoint(rEndpoint), fLimits(ServiceLimits()) {
  // Requests go straight to the service, whatever proxy the application has set.
  fManager.setProxy(QNetworkProxy::NoProxy);
}

// The limits are copied into the call, so SetLimits() affects later calls only. The returned
// pointer belongs to its parent and to the call itself; the caller must not delete it after the
// report.
tVnCallC *tVnConnectAsyncC::make(tVnRequestR rRequest, QObject *rOwner) {
  const QUrl endpoint = fEndpoint.isEmpty() ? ServiceUrl() : fEndpoint;
  return new tVnCallC(std::move(rRequest), endpoint, fLimits, fManager, rOwner ? rOwner : this);
}

// The operations differ only in the request they build. Its decoder fixes the type that Result()
// must name; another type makes std::any_cast throw.
tVnCallC *tVnConnectAsyncC::Login(const QString &rUser, const QString &rPassword, QObject *rOwner) {
  return make(vnrequest::Login(rUser, rPassword), rOwner);
}

tVnCallC *tVnConnectAsyncC::Register(const QString &rEmail, const QString &rDisplayName,
                                     const QString &rPassword, QObject *rOwner) {
  return make(vnrequest::Register(rEmail, rDisplayName, rPassword), rOwner);
}

tVnCallC *tVnConnectAsyncC::IsVerified(const QString &rAuth, QObject *rOwner) {
  return make(vnrequest::IsVerified(rAuth), rOwner);
}

tVnCallC *tVnConnectAsyncC::CheckUpdate(const QString &rProductName, const QString &rVersion,
                                        QObject *rOwner) {
  return make(vnrequest::CheckUpdate(rProductName, rVersion), rOwner);
}

tVnCallC *tVnConnectAsyncC::TemplatesList(const QString &rAuth, int rStartIndex, int rMaxResults,
                                          QObject *rOwner) {
  return make(vnrequest::TemplatesList(rAuth, rStartIndex, rMaxResults), rOwner);
}

tVnCallC *tVnConnectAsyncC::CategoryList(const QString &rAuth, const QString &rContentType,
                                         QObject *rOwner) {
  return make(vnrequest::CategoryList(rAuth, rContentType), rOwner);
}

tVnCallC *tVnConnectAsyncC::MusicList(const QString &rAuth, int rSearchCategory, int rStartIndex,
                                      int rMaxResults, QObject *rOwner) {
  return make(vnrequest::MusicList(rAuth, rSearchCategory, rStartIndex, rMaxResults), rOwner);
}

tVnCallC *tVnConnectAsyncC::RecordMusicStat(const QString &rAuth, int rMusicId,
                                            const QString &rStatType, QObject *rOwner) {
  return make(vnrequest::RecordMusicStat(rAuth, rMusicId, rStatType), rOwner);
}

tVnCallC *tVnConnectAsyncC::PostVideo(const QString &rAuth, const PostVideoType &rVideo,
                                      const QString &rVidId, QObject *rOwner) {
  return make(vnrequest::PostVideo(rAuth, rVideo, rVidId), rOwner);
}

tVnCallC *tVnConnectAsyncC::FinishPostVideo(const QString &rAuth, const QString &rVidId,
                                            QObject *rOwner) {
  return make(vnrequest::FinishPostVideo(rAuth, rVidId), rOwner);
}

tHttpLimitsR ServiceLimits() {
  tHttpLimitsR limits;
  const int timeout = ReadOptionInt("ServiceTimeout");
  // Zero or a negative value keeps the default, while 5000 gives five seconds.
  if (timeout > 0)
    limits.fTimeoutMs = timeout;
  return limits;
}

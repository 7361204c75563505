#pragma once
// The asynchronous form of the port, for the editor: each operation is a
// call object that posts its request at once and reports on the thread
// that made it, Finished or Failed, exactly once, unless it was cancelled
// first. The time-out and the reply's bound are the synchronous client's.
// A call deletes itself once it has reported or been cancelled; hold it in
// a QPointer.

#include "HttpExchange.h"
#include "VnConnectRequests.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <any>

class QNetworkReply;

class tVnCallC : public QObject {
  Q_OBJECT
public:
  ~tVnCallC() override;

  QString Operation() const { return fRequest.fOperation; }
  // After Finished: the operation's result (QString for Login and
  // Register, bool for IsVerified, VersionType for CheckUpdate, ...).
  template <class tResultT> tResultT Result() const { return std::any_cast<tResultT>(fResult); }
  // After Failed: a fault reply (the service's own words in Message) or a
  // transport failure (no usable answer).
  bool IsFault() const { return fFault; }
  QString Message() const { return fMessage; }

  // No report follows; the request is broken off.
  void Cancel();

signals:
  void Finished(tVnCallC *rCall);
  void Failed(tVnCallC *rCall);

private:
  friend class tVnConnectAsyncC;
  tVnCallC(tVnRequestR rRequest, const QUrl &rEndpoint, const tHttpLimitsR &rLimits,
           QNetworkAccessManager &rManager, QObject *rParent);
  void start(QNetworkAccessManager &rManager);
  void replied();
  void fail(bool rFault, const QString &rMessage);

  tVnRequestR fRequest;
  QUrl fEndpoint;
  tHttpLimitsR fLimits;
  QPointer<QNetworkReply> fReply;
  bool fTooLarge = false;
  bool fDone = false;
  std::any fResult;
  bool fFault = false;
  QString fMessage;
};

class tVnConnectAsyncC : public QObject {
  Q_OBJECT
public:
  // rEndpoint empty: the endpoint of ServiceUrl() at each call.
  explicit tVnConnectAsyncC(QObject *rParent = nullptr, const QUrl &rEndpoint = {});

  void SetLimits(const tHttpLimitsR &rLimits) { fLimits = rLimits; }
  const tHttpLimitsR &Limits() const { return fLimits; }

  // Each call is a child of rOwner (this port when null): it ends with its
  // owner. A call whose address is refused fails at once (queued).
  tVnCallC *Login(const QString &rUser, const QString &rPassword, QObject *rOwner = nullptr);
  tVnCallC *Register(const QString &rEmail, const QString &rDisplayName, const QString &rPassword,
                     QObject *rOwner = nullptr);
  tVnCallC *IsVerified(const QString &rAuth, QObject *rOwner = nullptr);
  tVnCallC *CheckUpdate(const QString &rProductName, const QString &rVersion,
                        QObject *rOwner = nullptr);
  tVnCallC *TemplatesList(const QString &rAuth, int rStartIndex, int rMaxResults,
                          QObject *rOwner = nullptr);
  tVnCallC *CategoryList(const QString &rAuth, const QString &rContentType,
                         QObject *rOwner = nullptr);
  tVnCallC *MusicList(const QString &rAuth, int rSearchCategory, int rStartIndex, int rMaxResults,
                      QObject *rOwner = nullptr);
  tVnCallC *RecordMusicStat(const QString &rAuth, int rMusicId, const QString &rStatType,
                            QObject *rOwner = nullptr);
  tVnCallC *PostVideo(const QString &rAuth, const PostVideoType &rVideo, const QString &rVidId,
                      QObject *rOwner = nullptr);
  tVnCallC *FinishPostVideo(const QString &rAuth, const QString &rVidId, QObject *rOwner = nullptr);

private:
  tVnCallC *make(tVnRequestR rRequest, QObject *rOwner);

  QUrl fEndpoint;
  tHttpLimitsR fLimits;
  QNetworkAccessManager fManager;
};

// The service's time-out from the option "ServiceTimeout" (milliseconds)
// when it is set, else the default.
tHttpLimitsR ServiceLimits();

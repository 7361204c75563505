#pragma once
// One HTTP exchange on Qt Network, synchronous for its caller: a local event
// loop (without user input, so no user action starts inside a call) waits
// for the reply. Every exchange ends: after a time without progress in
// either direction, or once the reply outgrows its bound, it is broken off
// as a transport failure.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>
#include <functional>

class QIODevice;
class QNetworkReply;

struct tHttpLimitsR {
  int fTimeoutMs = 30000;             // without a byte sent or received
  qint64 fMaxReplyBytes = 16ll << 20; // a page of a thousand tracks is far below
};

struct tHttpAnswerR {
  int fStatus = 0;
  QString fReason;
  QByteArray fBody;
};

class tHttpExchangeC {
public:
  // Plain http:// is accepted only for a loopback host; anything else must
  // be https:// (a login sends the password). Throws EVnConnectTransport.
  static void CheckAddress(const QUrl &rUrl);

  explicit tHttpExchangeC(const tHttpLimitsR &rLimits);
  tHttpExchangeC(const tHttpExchangeC &) = delete;
  tHttpExchangeC &operator=(const tHttpExchangeC &) = delete;

  // Sends the request and waits for the whole answer. Any HTTP status comes
  // back as an answer; no answer at all throws EVnConnectTransport.
  // rOnUpload hears (sent, total) while a body goes out.
  tHttpAnswerR Post(QNetworkRequest rRequest, const QByteArray &rBody);
  tHttpAnswerR Put(QNetworkRequest rRequest, QIODevice &rBody,
                   const std::function<void(qint64, qint64)> &rOnUpload = {});
  tHttpAnswerR Get(QNetworkRequest rRequest);

  // The request as every exchange sends it (address checked, no redirects
  // followed, the time-out set); throws EVnConnectTransport.
  static QNetworkRequest Prepare(QNetworkRequest rRequest, const tHttpLimitsR &rLimits);
  // The answer of a finished reply, or EVnConnectTransport; rTooLarge: the
  // reply was broken off for outgrowing its bound.
  static tHttpAnswerR ReadReply(QNetworkReply &rReply, bool rTooLarge, const tHttpLimitsR &rLimits);

private:
  tHttpAnswerR await(QNetworkReply *rReply,
                     const std::function<void(qint64, qint64)> &rOnUpload = {});

  tHttpLimitsR fLimits;
  QNetworkAccessManager fManager;
};

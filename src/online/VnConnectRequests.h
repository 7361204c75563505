#pragma once
// The port's operations as requests: the envelope to post and how its reply
// becomes the result. The synchronous client and the asynchronous calls
// send the same bytes and read the same replies.

#include "HttpExchange.h"
#include "SoapReply.h"
#include "VnConnectTypes.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <any>
#include <functional>
#include <memory>

struct tVnRequestR {
  QString fOperation;
  QByteArray fEnvelope;
  // Reads the result out of a reply that is no fault; throws
  // EVnConnectTransport when it cannot.
  std::function<std::any(const tSoapReplyC &rReply)> fDecode;
};

namespace vnrequest {
tVnRequestR Login(const QString &rUser, const QString &rPassword);
tVnRequestR Register(const QString &rEmail, const QString &rDisplayName, const QString &rPassword);
tVnRequestR IsVerified(const QString &rAuth);
tVnRequestR MusicList(const QString &rAuth, int rSearchCategory, int rStartIndex, int rMaxResults);
tVnRequestR TemplatesList(const QString &rAuth, int rStartIndex, int rMaxResults);
tVnRequestR CategoryList(const QString &rAuth, const QString &rContentType);
tVnRequestR PostVideo(const QString &rAuth, const PostVideoType &rVideo, const QString &rVidId);
tVnRequestR FinishPostVideo(const QString &rAuth, const QString &rVidId);
tVnRequestR CheckUpdate(const QString &rProductName, const QString &rVersion);
tVnRequestR RecordMusicStat(const QString &rAuth, int rMusicId, const QString &rStatType);
} // namespace vnrequest

// The HTTP request that carries rOperation to rEndpoint.
QNetworkRequest SoapHttpRequest(const QUrl &rEndpoint, const QString &rOperation);
// The reply in an HTTP answer: throws EVnConnectFault for a fault and
// EVnConnectTransport for an answer that is no SOAP reply or not a 200.
std::unique_ptr<tSoapReplyC> ReadSoapAnswer(const QUrl &rEndpoint, const tHttpAnswerR &rAnswer);

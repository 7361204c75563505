#include "UploadProxy.h"

#include "online/HttpUpload.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpSocket>

namespace {
// The whole exchange with the service, for the bytes of a request.
struct tForwardR {
  int fStatus = 0;
  QByteArray fType, fBody;
};
tForwardR Forward(const QByteArray &rMethod, const QUrl &rUrl, const QByteArray &rHead,
                  const QByteArray &rBody) {
  QNetworkAccessManager manager;
  manager.setProxy(QNetworkProxy::NoProxy);
  QNetworkRequest request(rUrl);
  for (const QByteArray &line : rHead.split('\n').mid(1)) {
    const int colon = line.indexOf(':');
    const QByteArray name = line.left(colon).trimmed();
    if (colon > 0 && name.compare("Host", Qt::CaseInsensitive) != 0 &&
        name.compare("Content-Length", Qt::CaseInsensitive) != 0 &&
        name.compare("Connection", Qt::CaseInsensitive) != 0)
      request.setRawHeader(name, line.mid(colon + 1).trimmed());
  }
  QNetworkReply *reply = manager.sendCustomRequest(request, rMethod, rBody);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  tForwardR result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                   reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                   reply->readAll()};
  delete reply;
  return result;
}
} // namespace

tUploadProxyC::tUploadProxyC(const QString &rServiceBase, const QString &rOtherFile)
    : fService(rServiceBase), fOtherFile(rOtherFile) {
  fServer.listen(QHostAddress::LocalHost);
  connect(&fServer, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket *socket = fServer.nextPendingConnection())
      serve(socket);
  });
}

QString tUploadProxyC::Endpoint() const {
  return QString("http://127.0.0.1:%1/soap/vnconnect").arg(fServer.serverPort());
}

void tUploadProxyC::serve(QTcpSocket *rSocket) {
  auto *buffer = new QByteArray;
  connect(rSocket, &QObject::destroyed, [buffer] { delete buffer; });
  connect(rSocket, &QTcpSocket::disconnected, rSocket, &QObject::deleteLater);
  connect(rSocket, &QTcpSocket::readyRead, this, [this, rSocket, buffer] {
    buffer->append(rSocket->readAll());
    const int end = buffer->indexOf("\r\n\r\n");
    if (end < 0)
      return;
    const QByteArray head = buffer->left(end);
    const QByteArray body = buffer->mid(end + 4);
    const QRegularExpression lengthRe("Content-Length:\\s*(\\d+)",
                                      QRegularExpression::CaseInsensitiveOption);
    const auto match = lengthRe.match(QString::fromLatin1(head));
    const qint64 length = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    const bool put = head.startsWith("PUT ");
    if (put && fPut == tPutE::eCutHalfway && body.size() >= length / 2) {
      fPutBytes = body.size();
      rSocket->abort();
      rSocket->deleteLater();
      return;
    }
    if (body.size() < length)
      return;
    if (put)
      fPutBytes = body.size();
    if (put && fPut == tPutE::eHold)
      return;
    answer(rSocket, head, body);
  });
}

void tUploadProxyC::answer(QTcpSocket *rSocket, const QByteArray &rHead, const QByteArray &rBody) {
  const QByteArray method = rHead.left(rHead.indexOf(' '));
  const QByteArray path = rHead.split(' ').value(1);
  tForwardR reply = Forward(method, QUrl(fService + QString::fromLatin1(path)), rHead, rBody);
  if (method == "POST") {
    const QRegularExpression urlRe(QRegularExpression::escape(fService) + "(/upload/[^<\"]+)");
    const auto match = urlRe.match(QString::fromUtf8(reply.fBody));
    if (match.hasMatch() && fPut == tPutE::eUsedFirst && !fOtherFile.isEmpty())
      UploadFile(QUrl(match.captured(0)), fOtherFile);
    reply.fBody.replace(fService.toUtf8(),
                        QString("http://127.0.0.1:%1").arg(fServer.serverPort()).toUtf8());
  }
  QByteArray out = QString("HTTP/1.1 %1 X\r\nContent-Type: %2\r\nContent-Length: %3\r\n"
                           "Connection: close\r\n\r\n")
                       .arg(reply.fStatus)
                       .arg(QString::fromLatin1(reply.fType))
                       .arg(reply.fBody.size())
                       .toLatin1();
  rSocket->write(out + reply.fBody);
  rSocket->disconnectFromHost();
}

#include "SlowHttpServer.h"

#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <stdexcept>

tSlowServerC::tSlowServerC() {
  if (!fServer.listen(QHostAddress::LocalHost, 0))
    throw std::runtime_error("cannot listen on 127.0.0.1");
  connect(&fServer, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket *socket = fServer.nextPendingConnection())
      serve(socket);
  });
}

QUrl tSlowServerC::Url(const QString &rPath) const {
  return QUrl(QString("http://127.0.0.1:%1%2").arg(fServer.serverPort()).arg(rPath));
}

void tSlowServerC::serve(QTcpSocket *rSocket) {
  rSocket->setParent(this);
  connect(rSocket, &QTcpSocket::readyRead, this, [this, rSocket] {
    QByteArray head = rSocket->property("head").toByteArray() + rSocket->readAll();
    rSocket->setProperty("head", head);
    if (!head.contains("\r\n\r\n") || rSocket->property("answered").toBool())
      return;
    rSocket->setProperty("answered", true);
    fRequests.append(head);
    rSocket->write("HTTP/1.1 " + QByteArray::number(fStatus) +
                   " Status\r\nContent-Type: application/zip\r\nContent-Length: " +
                   QByteArray::number(fBody.size()) + "\r\nConnection: close\r\n\r\n");
    auto *timer = new QTimer(rSocket);
    auto sent = std::make_shared<qint64>(0);
    connect(timer, &QTimer::timeout, rSocket, [this, rSocket, timer, sent] {
      qint64 piece = qMin<qint64>(fChunk, fBody.size() - *sent);
      if (fStop != tStopE::eNever)
        piece = qMin(piece, fStopAfter - *sent);
      if (piece > 0) {
        rSocket->write(fBody.mid(*sent, piece));
        *sent += piece;
        return;
      }
      timer->stop();
      if (fStop != tStopE::eFallSilent)
        rSocket->disconnectFromHost();
    });
    timer->start(fIntervalMs);
  });
}

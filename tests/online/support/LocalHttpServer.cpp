/*
 * Gathers the bytes of a connection in a property of its socket until a whole request is there,
 * then records it and writes the one prepared response. The work runs from Qt signals, so nothing
 * happens unless this thread's event loop turns. The response is read when a request completes, so
 * a test sets it before the client calls.
 */
#include "LocalHttpServer.h"

#include <QHostAddress>
#include <stdexcept>

tLocalHttpServerC::tLocalHttpServerC() {
  if (!fServer.listen(QHostAddress::LocalHost, 0))
    throw std::runtime_error("cannot listen on 127.0.0.1");
  connect(&fServer, &QTcpServer::newConnection, this, &tLocalHttpServerC::onConnection);
}

QString tLocalHttpServerC::Url(const QString &rPath) const {
  return QString("http://127.0.0.1:%1%2").arg(Port()).arg(rPath);
}

void tLocalHttpServerC::Answer(int rStatus, const QByteArray &rBody,
                               const QByteArray &rContentType) {
  fResponse = "HTTP/1.1 " + QByteArray::number(rStatus) +
              " Status\r\nContent-Type: " + rContentType +
              "\r\nContent-Length: " + QByteArray::number(rBody.size()) +
              "\r\nConnection: close\r\n\r\n" + rBody;
}

void tLocalHttpServerC::onConnection() {
  while (QTcpSocket *socket = fServer.nextPendingConnection()) {
    socket->setParent(this); // kept open until the server goes
    socket->setProperty("request", QByteArray());
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
  }
}

void tLocalHttpServerC::onData(QTcpSocket *rSocket) {
  QByteArray request = rSocket->property("request").toByteArray() + rSocket->readAll();
  rSocket->setProperty("request", request);
  const qsizetype headEnd = request.indexOf("\r\n\r\n");
  if (headEnd < 0)
    return;
  // Without a Content-Length line the body counts as empty. A head of 120 bytes with a length of
  // 30 is whole at 120 + 4 + 30 = 154 bytes; until then the next readyRead carries on.
  qsizetype length = 0;
  for (const QByteArray &line : request.left(headEnd).split('\n'))
    if (line.toLower().startsWith("content-length:"))
      length = line.mid(15).trimmed().toLongLong();
  if (request.size() < headEnd + 4 + length)
    return;
  fRequests.append(request);
  rSocket->setProperty("request", QByteArray());
  if (fSilent)
    return;
  // An empty response sends no byte, so the disconnect then ends the connection without an answer.
  rSocket->write(fResponse);
  if (!fKeepOpen)
    rSocket->disconnectFromHost();
}

QByteArray RequestEssentials(const QByteArray &rRequest, const QList<QByteArray> &rHeaders) {
  const qsizetype headEnd = rRequest.indexOf("\r\n\r\n");
  const QList<QByteArray> lines = rRequest.left(headEnd).split('\n');
  QByteArray result = lines.value(0).trimmed() + "\r\n";
  // The caller's list sets the order of the lines, not the order on the wire, and an absent header
  // adds none.
  for (const QByteArray &name : rHeaders)
    for (const QByteArray &line : lines)
      if (line.toLower().startsWith(name.toLower() + ":"))
        result += line.trimmed() + "\r\n";
  return result + "\r\n" + rRequest.mid(headEnd + 4);
}

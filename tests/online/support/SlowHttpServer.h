#pragma once
// A small HTTP server on 127.0.0.1 for the download tests, on the test's
// thread: it answers every GET with fBody, fChunk bytes every fIntervalMs,
// and may close the connection or fall silent after fStopAfter bytes.

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

class tSlowServerC : public QObject {
public:
  enum class tStopE { eNever, eClose, eFallSilent };

  tSlowServerC();

  QUrl Url(const QString &rPath = "/library/music/1.zip") const;

  QByteArray fBody = QByteArray(256 << 10, 'z');
  int fStatus = 200;
  int fChunk = 16 << 10;
  int fIntervalMs = 10;
  tStopE fStop = tStopE::eNever;
  qint64 fStopAfter = 0;
  QList<QByteArray> fRequests; // the request heads, as they arrived

private:
  void serve(QTcpSocket *rSocket);

  QTcpServer fServer;
};

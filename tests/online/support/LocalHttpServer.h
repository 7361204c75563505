#pragma once
// A plain HTTP/1.1 server on 127.0.0.1 for the client's tests: it records
// every request as it arrived on the wire and answers with a prepared
// reply, or accepts and never answers. It runs on the test's thread; the
// client's synchronous calls wait in an event loop that serves it.

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

class tLocalHttpServerC : public QObject {
public:
  tLocalHttpServerC();

  quint16 Port() const { return fServer.serverPort(); }
  QString Url(const QString &rPath = "/soap/vnconnect") const;

  // The answer to every following request: a status line, headers and the
  // body (Content-Length is added).
  void Answer(int rStatus, const QByteArray &rBody, const QByteArray &rContentType = "text/xml");
  void AnswerRaw(const QByteArray &rResponse) { fResponse = rResponse; }
  // Accept connections and read requests, but never send a byte back.
  void NeverAnswer() { fSilent = true; }
  // Send the prepared answer but keep the connection open: with a
  // Content-Length beyond what it sends, the answer stalls half-way.
  void KeepOpen() { fKeepOpen = true; }

  // The requests received so far, each as its raw bytes (head and body).
  QList<QByteArray> fRequests;

private:
  void onConnection();
  void onData(QTcpSocket *rSocket);

  QTcpServer fServer;
  QByteArray fResponse;
  bool fSilent = false;
  bool fKeepOpen = false;
};

// The head of a recorded request: its request line and the named headers,
// in that order, each ending in CR LF, then an empty line and the body. The
// other headers (Host with its port, the user agent) vary by machine.
QByteArray RequestEssentials(const QByteArray &rRequest, const QList<QByteArray> &rHeaders);

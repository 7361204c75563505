#pragma once
// A small HTTP go-between for the upload tests, on the test's thread: SOAP
// posts are passed to the service and their answers sent back with the
// upload address turned to this proxy's, so that the PUT comes here, where
// the test decides what becomes of it.

#include <QByteArray>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

class tUploadProxyC : public QObject {
public:
  enum class tPutE {
    ePass,       // the PUT goes on to the service
    eCutHalfway, // the connection is closed once half the body arrived
    eHold,       // the body is taken and no answer ever comes
    eUsedFirst,  // the address is used up by another upload before the PUT goes on
  };

  tUploadProxyC(const QString &rServiceBase, const QString &rOtherFile = {});

  QString Endpoint() const; // the SOAP address through the proxy
  tPutE fPut = tPutE::ePass;
  qint64 fPutBytes = 0; // body bytes of the PUTs that arrived

private:
  void serve(QTcpSocket *rSocket);
  void answer(QTcpSocket *rSocket, const QByteArray &rHead, const QByteArray &rBody);

  QString fService;
  QString fOtherFile;
  QTcpServer fServer;
};

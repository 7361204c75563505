#pragma once
// The HTTP upload of the rendered file: one PUT of the file's bytes as the
// request body, reported after every block on the thread that started it.
// It ends once with one status and, unless it succeeded, a list of errors.

#include "online/HttpExchange.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class QNetworkReply;

enum class tUploadStatusE { eSuccess, eFailed, eFinishedWithErrors, eStopped };

class TUploadPut : public QObject {
  Q_OBJECT
public:
  TUploadPut(const QString &rLocalFile, const QUrl &rUrl, const tHttpLimitsR &rLimits,
             QObject *rParent = nullptr);
  ~TUploadPut() override;

  // Starts the transfer; the end is reported by Done (queued when the file
  // or the address is refused at once).
  void Start();
  // Breaks the transfer off: Done(eStopped) follows at once.
  void Stop();

  tUploadStatusE Status() const { return fStatus; }
  QStringList Errors() const { return fErrors; }

signals:
  // rSpeed in bytes per second, rElapsed in seconds since the start.
  void BlockSent(qint64 rSent, qint64 rSize, double rSpeed, double rElapsed);
  void Done(tUploadStatusE rStatus);

private:
  void finish(tUploadStatusE rStatus, const QStringList &rErrors);
  void replied();

  QString fLocalFile;
  QUrl fUrl;
  tHttpLimitsR fLimits;
  QFile fFile;
  QNetworkAccessManager fManager;
  QPointer<QNetworkReply> fReply;
  QElapsedTimer fClock;
  QTimer fStall;
  bool fStalled = false;
  bool fEnded = false;
  tUploadStatusE fStatus = tUploadStatusE::eFailed;
  QStringList fErrors;
};

#pragma once
// One HTTP download on Qt Network into a file, without holding the caller:
// the bytes go to a temporary file beside the target (QSaveFile: on Linux
// one without a name at all), which gets its real name only once the whole
// answer arrived, so that a failed, cancelled or crashed download never
// leaves a file that looks whole. The address rules
// are those of every other request (plain http:// only for loopback, no
// redirects), and a transfer without progress for the time-out fails.
// Reports (per block, at the end) arrive on the object's thread.

#include "DownloadProgress.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;
#include <QNetworkReply>
class QSaveFile;

struct tDownloadLimitsR {
  int fTimeoutMs = 30000;             // without a byte received
  qint64 fMaxBytes = qint64(2) << 30; // the largest file taken
};

// The user agent of the library's downloads.
inline const char *const kDownloadUserAgent = "Mozilla/4.0 (compatible; Clever Internet Suite 6.1)";

class tFileDownloadC : public QObject {
  Q_OBJECT
public:
  tFileDownloadC(const QUrl &rUrl, const QString &rTarget, const tDownloadLimitsR &rLimits = {},
                 QObject *rParent = nullptr);
  // A download still running is stopped and its partial file deleted.
  ~tFileDownloadC() override;

  // Starts (or, after a failure, restarts) the download; an earlier
  // partial file is deleted first. An address the rules refuse fails.
  void Start();
  // Stops a running download and deletes its partial file; Cancelled
  // follows. Nothing happens when it is not running.
  void Cancel();

  bool IsRunning() const { return fReply != nullptr; }
  const QUrl &Url() const { return fUrl; }
  const QString &Target() const { return fTarget; }

signals:
  void Progress(const tDownloadProgressR &rProgress);
  void Succeeded(const QString &rTarget);
  void Failed(const QString &rReason);
  void Cancelled();

private:
  void onReadyRead();
  void onFinished();
  void fail(const QString &rReason);
  void drop();

  QUrl fUrl;
  QString fTarget;
  tDownloadLimitsR fLimits;
  QNetworkAccessManager *fManager;
  QPointer<QNetworkReply> fReply;
  std::unique_ptr<QSaveFile> fFile;
  QElapsedTimer fClock;
  qint64 fReceived = 0;
  QString fProblem; // why the transfer was broken off by us
};

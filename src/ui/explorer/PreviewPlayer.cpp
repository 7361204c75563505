/*
 * Fetches a sound file into memory, writes it to a temporary file, has it decoded into a buffer
 * and plays that buffer. Start leads through fetched and loaded to play, and each failure on the
 * way ends in fail. Once playing, a timer drives tick, which reports progress and notices the end.
 * fState decides which of Pause, Resume and PlayAgain have an effect.
 */
#include "PreviewPlayer.h"

#include "media/LoadBuffer.h"
#include "media/SoundBuffer.h"
#include "online/HttpExchange.h"
#include "online/VnConnectCall.h"
#include "online/VnConnectErrors.h"
#include "output/audio/AudioPlayer.h"
#include "render/producers/SoundBufferMediaProvider.h"

#include <QDir>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTemporaryFile>

// What the loader sees of the player: it supplies the file name and passes completion on to
// loaded. It holds a plain reference to its owner, so it must not outlive it.
class tPreviewPlayerC::tViewC : public ISoundLoadView {
public:
  tViewC(tPreviewPlayerC &rOwner, const QString &rFile) : fOwner(rOwner), fFile(rFile) {}
  QString Filename() const override { return fFile; }
  void SetDuration(int) override {}
  void LoadCompleted(const QString &rError) override { fOwner.loaded(rError); }

private:
  tPreviewPlayerC &fOwner;
  QString fFile;
};

tPreviewPlayerC::tPreviewPlayerC(const QUrl &rUrl, QObject *rParent)
    : QObject(rParent), fUrl(rUrl) {
  // Requests go straight to the host, whatever proxy the application has set.
  fManager.setProxy(QNetworkProxy::NoProxy);
  fTimer.setInterval(100);
  connect(&fTimer, &QTimer::timeout, this, &tPreviewPlayerC::tick);
}

tPreviewPlayerC::~tPreviewPlayerC() {
  // Aborting finishes the reply at once: no report of it any more.
  if (fReply) {
    fReply->disconnect(this);
    fReply->abort();
  }
  // The player reads the buffer and the loader writes it: both go first.
  fPlayer.reset();
  fLoader.reset();
}

void tPreviewPlayerC::Start() {
  fState = ePreparing;
  try {
    tHttpExchangeC::CheckAddress(fUrl);
  } catch (const EVnConnectTransport &rError) {
    // Reported once the caller is listening.
    QTimer::singleShot(0, this, [this, reason = QString(rError.what())] { fail(reason); });
    return;
  }
  QNetworkRequest request(fUrl);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(ServiceLimits().fTimeoutMs);
  fReply = fManager.get(request);
  connect(fReply, &QNetworkReply::downloadProgress, this, [this](qint64 rReceived, qint64) {
    // The limit is 64 MiB, 67,108,864 bytes. Aborting finishes the reply with an error, so fetched
    // reports it like other network failures.
    if (rReceived > cMaxBytes && fReply)
      fReply->abort();
  });
  connect(fReply, &QNetworkReply::finished, this, &tPreviewPlayerC::fetched);
}

void tPreviewPlayerC::fetched() {
  QNetworkReply *reply = fReply;
  reply->deleteLater();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // An unfollowed redirect is no network error, so the status is checked too: a 302 fails with
  // "HTTP status 302".
  if (reply->error() != QNetworkReply::NoError || status != 200) {
    fail(reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                  : QString("HTTP status %1").arg(status));
    return;
  }
  fFile = std::make_unique<QTemporaryFile>(QDir::temp().filePath("vantorel-preview-XXXXXX.mp3"));
  if (!fFile->open() || fFile->write(reply->readAll()) < 0 || !fFile->flush()) {
    fail(fFile->errorString());
    return;
  }
  // Closing leaves the file on disk for the loader; it is removed when fFile is destroyed.
  fFile->close();
  fView = std::make_unique<tViewC>(*this, fFile->fileName());
  fBuffer = std::make_unique<tSoundBufferC>();
  try {
    fLoader = std::make_unique<tLoadBufferC>(*fView, *fBuffer);
  } catch (const std::exception &rError) {
    fail(QString::fromUtf8(rError.what()));
  }
}

void tPreviewPlayerC::loaded(const QString &rError) {
  // Sound that was decoded is played even if rError is set; rError only gives the reason when the
  // buffer is empty.
  if (fBuffer->FrameCount() <= 0 || fBuffer->SampleRate() <= 0) {
    fail(rError.isEmpty() ? QString("the preview holds no sound") : rError);
    return;
  }
  fPlayer =
      std::make_unique<tAudioPlayerC>(std::make_shared<tSoundBufferMediaProviderC>(fBuffer.get()));
  play(0);
}

void tPreviewPlayerC::play(int rFromMs) {
  fState = ePlaying;
  fPlayer->Play(rFromMs);
  fTimer.start();
}

void tPreviewPlayerC::tick() {
  if (fState != ePlaying)
    return;
  const int position = Position();
  // The timer and state are settled before Ended goes out, so a listener may call PlayAgain from
  // it.
  if (fPlayer->IsAtEnd() || position >= Length()) {
    fTimer.stop();
    fPlayer->Stop();
    fState = eStopped;
    emit Ended();
    return;
  }
  emit Progress(position, Length());
}

void tPreviewPlayerC::Pause() {
  if (fState != ePlaying)
    return;
  // Read before the state changes, since Position returns fPausedAt once paused. Paused at 42000
  // ms, Resume plays from 42000.
  fPausedAt = Position();
  fPlayer->Stop();
  fTimer.stop();
  fState = ePaused;
}

void tPreviewPlayerC::Resume() {
  if (fState == ePaused)
    play(fPausedAt);
}

void tPreviewPlayerC::PlayAgain() {
  if (fPlayer && (fState == eStopped || fState == ePaused))
    play(0);
}

int tPreviewPlayerC::Position() const {
  if (!fPlayer)
    return 0;
  if (fState == ePaused)
    return fPausedAt;
  // Capped so that progress can't pass the end: 30040 ms in a 30000 ms preview gives 30000, which
  // tick takes as the end.
  return std::min(fPlayer->Position(), Length());
}

int tPreviewPlayerC::Length() const {
  return fPlayer ? fPlayer->Duration() : 0;
}

void tPreviewPlayerC::fail(const QString &rReason) {
  fState = eFailed;
  fTimer.stop();
  emit Failed(rReason);
}

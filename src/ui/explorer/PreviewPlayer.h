#pragma once
// The explorer's preview of a library track: its preview MP3 is fetched
// over HTTP (the client's address rules, no redirects, the service's
// time-out, a bounded size), decoded, and played through the audio player
// and the sound output (silent with VANTOREL_AUDIO=null, the position still
// advancing). Reports arrive on the window thread.

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <memory>

class QNetworkReply;
class QTemporaryFile;
class tAudioPlayerC;
class tLoadBufferC;
class tSoundBufferC;

class tPreviewPlayerC : public QObject {
  Q_OBJECT
public:
  enum tStateE { ePreparing, ePlaying, ePaused, eStopped, eFailed };
  static constexpr qint64 cMaxBytes = 64ll << 20;

  explicit tPreviewPlayerC(const QUrl &rUrl, QObject *rParent = nullptr);
  ~tPreviewPlayerC() override;

  // Fetches and then plays from the start; Failed when it cannot start.
  void Start();
  void Pause();
  // From where it was paused.
  void Resume();
  // From the start, after it stopped at the end.
  void PlayAgain();
  tStateE State() const { return fState; }
  int Position() const; // ms
  int Length() const;   // ms

signals:
  // While playing, about ten times a second.
  void Progress(int rPositionMs, int rLengthMs);
  // The end was reached.
  void Ended();
  void Failed(const QString &rReason);

private:
  void fetched();
  void loaded(const QString &rError);
  void play(int rFromMs);
  void tick();
  void fail(const QString &rReason);

  class tViewC;
  QUrl fUrl;
  tStateE fState = ePreparing;
  QNetworkAccessManager fManager;
  QPointer<QNetworkReply> fReply;
  std::unique_ptr<QTemporaryFile> fFile;
  std::unique_ptr<tViewC> fView;
  std::unique_ptr<tSoundBufferC> fBuffer;
  std::unique_ptr<tLoadBufferC> fLoader;
  std::unique_ptr<tAudioPlayerC> fPlayer;
  QTimer fTimer;
  int fPausedAt = 0;
};

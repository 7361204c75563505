#pragma once
// Making one video off the window thread: the encoder runs on a thread of
// its own over a content that the job keeps alive; progress and the end
// arrive on the window thread by queued signals. Cancelling stops the
// encoder at its next frame, and the encoder leaves no file behind.

#include "base/MediaProvider.h"
#include "output/VideoProfile.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

class tContentC;

class tVideoJobC : public QObject {
  Q_OBJECT
public:
  // rContent is shared with whoever built it and kept until the job ends.
  tVideoJobC(std::shared_ptr<const tContentC> rContent, IMediaProviderP rProvider,
             tVideoProfileE rProfile, const QString &rFileName, QObject *rParent = nullptr);
  // Cancels and waits for the thread.
  ~tVideoJobC() override;

  void Start();
  void Cancel() { fCancelled = true; }
  void CancelAndWait();
  QString FileName() const { return fFileName; }

signals:
  void Progress(int rPercent);
  // rError empty: the file is written; rCancelled: stopped by Cancel.
  void Finished(const QString &rError, bool rCancelled);

private:
  void run();

  std::shared_ptr<const tContentC> fContent;
  IMediaProviderP fProvider;
  tVideoProfileE fProfile;
  QString fFileName;
  std::atomic<bool> fCancelled{false};
  std::thread fThread;
};

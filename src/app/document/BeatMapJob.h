#pragma once
// Finding the beats of a song that came without a beat map, off the window
// thread: the detection runs on the global thread pool, reports its
// progress and its end by queued signals, and saves the map where the
// track-files lookup finds it for this very file from then on. No widgets.

#include <QObject>
#include <QString>
#include <atomic>
#include <future>
#include <memory>

namespace app {

class tBeatMapJobC : public QObject {
  Q_OBJECT
public:
  explicit tBeatMapJobC(const QString &rMusicPath, QObject *rParent = nullptr);
  // Cancels, and waits for the detection to stop.
  ~tBeatMapJobC() override;

  void Start();
  // Stops the detection at its next block of sound; Finished follows with
  // rCancelled, and no map is saved.
  void Cancel() { fCancelled.store(true); }
  bool IsRunning() const;
  // Once finished with an error: the beats were found, and only saving the
  // map failed.
  bool SaveFailed() const { return fSaveFailed.load(); }
  QString MusicPath() const { return fMusicPath; }

  // A song needs its beats found when the lookup finds no map for it.
  static bool NeedsDetection(const QString &rMusicPath);

signals:
  void Progress(int rPercent);
  // rMapFile: the saved map; empty with rError (plain words, without the
  // file's name) or rCancelled.
  void Finished(const QString &rMapFile, const QString &rError, bool rCancelled);

private:
  void run();
  // rDetectionError in plain words, without the files' paths.
  QString PlainReason(const QString &rDetectionError);

  QString fMusicPath;
  std::atomic<bool> fCancelled{false};
  std::atomic<bool> fSaveFailed{false};
  std::atomic<bool> fEnded{false};
  std::future<void> fDone;
};

} // namespace app

#pragma once
// Keeps the recovery file up to date: a few seconds after a change (not
// later than the delay after the first of a run of changes) the project's
// bytes are taken on the window thread and written on a worker of its own,
// so a large project never holds the window. Once the project has no unsaved
// changes the file goes.

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <functional>

class tProjectC;
class tRecoveryFileC;

class tRecoveryWriterC : public QObject {
  Q_OBJECT
public:
  static constexpr int cDefaultDelay = 3000;

  // rUnsaved tells whether the project has unsaved changes.
  tRecoveryWriterC(tRecoveryFileC &rFile, const tProjectC &rProject, std::function<bool()> rUnsaved,
                   int rDelay = cDefaultDelay, QObject *rParent = nullptr);
  // Waits for a write in progress.
  ~tRecoveryWriterC() override;

  // The project changed: a write is due within the delay.
  void Changed();
  // What the delay's end does, now; the write itself still runs on the
  // worker (WaitForWrites waits for it).
  void Tick();
  // The changes were saved or given up: no write is due and the file goes.
  void Remove();
  void WaitForWrites();
  bool IsDue() const { return fTimer.isActive(); }
  void SetDelay(int rDelay) { fTimer.setInterval(rDelay); }

signals:
  // A write failed after the last one succeeded (one report per run of
  // failures); the next change tries again.
  void OnWriteFailed(tRecoveryWriterC *rSender, const QString &rMessage);

private:
  tRecoveryFileC &fFile;
  const tProjectC &fProject;
  std::function<bool()> fUnsaved;
  QTimer fTimer;
  QThreadPool fPool;
  std::atomic<bool> fFailing = false;
};

#pragma once
// The window's recovery timer: every interval (a minute in the editor) the
// project is written to the recovery file while it has unsaved changes, and
// the file goes once it has none (saved, or undone back to the saved state).

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class tProjectC;
class tRecoveryFileC;

class tRecoveryTimerC : public QObject {
  Q_OBJECT
public:
  static constexpr int cDefaultInterval = 60000;

  // rUnsaved tells whether the project has unsaved changes. Starts at once.
  tRecoveryTimerC(tRecoveryFileC &rFile, const tProjectC &rProject, std::function<bool()> rUnsaved,
                  int rInterval = cDefaultInterval, QObject *rParent = nullptr);

  void Start() { fTimer.start(); }
  void Stop() { fTimer.stop(); }
  bool IsActive() const { return fTimer.isActive(); }
  // What a tick does, now.
  void Tick();

signals:
  // A write failed; the timer goes on and tries again at the next tick.
  void OnWriteFailed(tRecoveryTimerC *rSender, const QString &rMessage);

private:
  tRecoveryFileC &fFile;
  const tProjectC &fProject;
  std::function<bool()> fUnsaved;
  QTimer fTimer;
};

/*
 * Polls a callback on each timer tick and, in the same call, writes or removes the recovery file,
 * turning a failed write into a signal.
 */
#include "RecoveryTimer.h"

#include "RecoveryFile.h"

#include <stdexcept>

tRecoveryTimerC::tRecoveryTimerC(tRecoveryFileC &rFile, const tProjectC &rProject,
                                 std::function<bool()> rUnsaved, int rInterval, QObject *rParent)
    : QObject(rParent), fFile(rFile), fProject(rProject), fUnsaved(std::move(rUnsaved)) {
  fTimer.setInterval(rInterval);
  connect(&fTimer, &QTimer::timeout, this, &tRecoveryTimerC::Tick);
  fTimer.start();
}

void tRecoveryTimerC::Tick() {
  if (!fUnsaved()) {
    // Repeats at every tick without unsaved changes, harmlessly: a missing file is ignored, and
    // the next Write takes the lock again.
    fFile.Remove();
    return;
  }
  // A timer's slot must not let an exception into the event loop.
  try {
    fFile.Write(fProject);
  } catch (const std::exception &rError) {
    emit OnWriteFailed(this, QString::fromStdString(rError.what()));
  }
}

#include "RecoveryWriter.h"

#include "RecoveryFile.h"

#include <QMetaObject>
#include <QPointer>
#include <stdexcept>

tRecoveryWriterC::tRecoveryWriterC(tRecoveryFileC &rFile, const tProjectC &rProject,
                                   std::function<bool()> rUnsaved, int rDelay, QObject *rParent)
    : QObject(rParent), fFile(rFile), fProject(rProject), fUnsaved(std::move(rUnsaved)) {
  fTimer.setSingleShot(true);
  fTimer.setInterval(rDelay);
  connect(&fTimer, &QTimer::timeout, this, &tRecoveryWriterC::Tick);
  // One worker: writes land in the order they were taken.
  fPool.setMaxThreadCount(1);
}

tRecoveryWriterC::~tRecoveryWriterC() {
  fPool.waitForDone();
}

void tRecoveryWriterC::Changed() {
  // Not restarted by later changes: a long run of edits (a drag) is still
  // written within the delay of its start.
  if (!fTimer.isActive())
    fTimer.start();
}

void tRecoveryWriterC::Tick() {
  fTimer.stop();
  if (!fUnsaved()) {
    Remove();
    return;
  }
  const QByteArray bytes = tRecoveryFileC::Bytes(fProject);
  fPool.start([this, bytes] {
    try {
      fFile.WriteBytes(bytes);
      fFailing = false;
    } catch (const std::exception &rError) {
      if (fFailing.exchange(true))
        return;
      // Queued to the window thread; dropped if the writer is gone by then.
      QMetaObject::invokeMethod(
          this,
          [this, message = QString::fromStdString(rError.what())] {
            emit OnWriteFailed(this, message);
          },
          Qt::QueuedConnection);
    }
  });
}

void tRecoveryWriterC::Remove() {
  fTimer.stop();
  fPool.waitForDone();
  fFile.Remove();
}

void tRecoveryWriterC::WaitForWrites() {
  fPool.waitForDone();
}

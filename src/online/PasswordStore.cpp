/*
 * Reads, writes and erases passwords through asynchronous keychain jobs, with a map in memory as
 * the fallback when a write fails. Read looks in that map before it asks the keychain, so a
 * password the keychain refused is still found. The map, its flags and the last error share one
 * mutex, which is not held while a caller's callback runs. The Wait forms turn the same operations
 * into blocking ones with a local event loop.
 */
#include "PasswordStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <qt6keychain/keychain.h>

namespace passwordstore {

namespace {
QMutex gMutex;
QHash<QString, QString> gRunOnly;
// Stays set even when the password later leaves the map; ResetRun clears it.
bool gRunOnlyUsed = false;
bool gTold = false;
QString gLastError;

void NoteError(const QKeychain::Job &rJob) {
  QMutexLocker lock(&gMutex);
  gLastError = rJob.errorString();
}

void KeepForRun(const QString &rUser, const QString &rPassword) {
  QMutexLocker lock(&gMutex);
  gRunOnly.insert(rUser, rPassword);
  gRunOnlyUsed = true;
}

bool KeptForRun(const QString &rUser, QString &rPassword) {
  QMutexLocker lock(&gMutex);
  const auto found = gRunOnly.constFind(rUser);
  if (found == gRunOnly.constEnd())
    return false;
  rPassword = *found;
  return true;
}

void ForgetForRun(const QString &rUser) {
  QMutexLocker lock(&gMutex);
  gRunOnly.remove(rUser);
}

// Runs rDone in rContext's thread unless rContext is gone by then.
template <class tJobT, class tDoneF> void Finish(tJobT *rJob, QObject *rContext, tDoneF rDone) {
  // The pointer turns null when the context is deleted. hasContext tells that case from a caller
  // who passed no context at all, whose callback still runs.
  QPointer<QObject> context(rContext);
  QObject::connect(rJob, &QKeychain::Job::finished, rJob,
                   [context, hasContext = rContext != nullptr, rDone](QKeychain::Job *rFinished) {
                     if (hasContext && !context)
                       return;
                     rDone(static_cast<tJobT *>(rFinished));
                   });
  // Started only after the connection is made, so the finish cannot be missed.
  rJob->start();
}
} // namespace

void Read(const QString &rUser, QObject *rContext,
          std::function<void(const QString &rPassword)> rDone) {
  QString kept;
  if (KeptForRun(rUser, kept)) {
    QPointer<QObject> context(rContext);
    // Queued, so rDone never runs inside Read itself. ReadWait depends on this: a quit() before
    // its exec() would have no effect.
    QMetaObject::invokeMethod(
        rContext ? rContext : QCoreApplication::instance(),
        [context, hasContext = rContext != nullptr, kept, rDone] {
          if ((!hasContext || context) && rDone)
            rDone(kept);
        },
        Qt::QueuedConnection);
    return;
  }
  auto *job = new QKeychain::ReadPasswordJob(kService);
  // The job deletes itself once finished, so nothing here keeps hold of it.
  job->setAutoDelete(true);
  job->setKey(rUser);
  // A missing entry and a failed read both reach the caller as an empty password.
  Finish(job, rContext, [rDone](QKeychain::ReadPasswordJob *rJob) {
    if (rDone)
      rDone(rJob->error() == QKeychain::NoError ? rJob->textData() : QString());
  });
}

void Write(const QString &rUser, const QString &rPassword, QObject *rContext,
           std::function<void(bool rInKeychain)> rDone) {
  auto *job = new QKeychain::WritePasswordJob(kService);
  job->setAutoDelete(true);
  job->setKey(rUser);
  job->setTextData(rPassword);
  Finish(job, rContext, [rUser, rPassword, rDone](QKeychain::WritePasswordJob *rJob) {
    const bool stored = rJob->error() == QKeychain::NoError;
    if (!stored)
      NoteError(*rJob);
    // A copy left from an earlier refusal must go, because Read prefers the map and would keep
    // returning the old password.
    if (stored)
      ForgetForRun(rUser);
    else
      KeepForRun(rUser, rPassword);
    if (rDone)
      rDone(stored);
  });
}

void Erase(const QString &rUser, QObject *rContext, std::function<void(bool rErased)> rDone) {
  // Done before the keychain answers, so the copy in memory is gone even when the job fails.
  ForgetForRun(rUser);
  auto *job = new QKeychain::DeletePasswordJob(kService);
  job->setAutoDelete(true);
  job->setKey(rUser);
  Finish(job, rContext, [rDone](QKeychain::DeletePasswordJob *rJob) {
    // An entry that was not there counts as erased.
    if (rDone)
      rDone(rJob->error() == QKeychain::NoError || rJob->error() == QKeychain::EntryNotFound);
  });
}

QString LastError() {
  QMutexLocker lock(&gMutex);
  return gLastError;
}

bool TakeRunOnlyNotice() {
  QMutexLocker lock(&gMutex);
  // Test and set happen under one lock, so two callers cannot both get true.
  if (!gRunOnlyUsed || gTold)
    return false;
  gTold = true;
  return true;
}

QString RunOnlyText() {
  return QStringLiteral("Your password cannot be stored on this computer; you will be asked "
                        "again next time.");
}

bool RunOnly() {
  QMutexLocker lock(&gMutex);
  return gRunOnlyUsed;
}

QString ReadWait(const QString &rUser, bool *rFound) {
  QEventLoop loop;
  QString password;
  // The loop doubles as the context: a callback arriving after this function has returned is
  // dropped instead of writing to dead locals.
  Read(rUser, &loop, [&](const QString &rPassword) {
    password = rPassword;
    loop.quit();
  });
  loop.exec();
  // An empty password counts as not found, and so does a keychain that could not be read.
  if (rFound)
    *rFound = !password.isEmpty();
  return password;
}

// False means the keychain refused the password and it is held in memory for this run.
bool WriteWait(const QString &rUser, const QString &rPassword) {
  QEventLoop loop;
  bool stored = false;
  Write(rUser, rPassword, &loop, [&](bool rStored) {
    stored = rStored;
    loop.quit();
  });
  loop.exec();
  return stored;
}

bool EraseWait(const QString &rUser) {
  QEventLoop loop;
  bool erased = false;
  Erase(rUser, &loop, [&](bool rErased) {
    erased = rErased;
    loop.quit();
  });
  loop.exec();
  return erased;
}

// The last error and the keychain's own entries are left as they are.
void ResetRun() {
  QMutexLocker lock(&gMutex);
  gRunOnly.clear();
  gRunOnlyUsed = false;
  gTold = false;
}

} // namespace passwordstore

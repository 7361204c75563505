#include "RecoveryFile.h"

#include "project/Project.h"
#include "project/XmlText.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <stdexcept>

namespace {
const QLatin1String cPattern("recovery-*.cpf");

[[noreturn]] void FailRecovery(const QString &rMessage) {
  throw std::runtime_error(rMessage.toStdString());
}

QString LockPathOf(const QString &rRecoveryPath) {
  return rRecoveryPath.chopped(4) + QStringLiteral(".lock");
}

// A lock that a running process holds is never taken for stale by its age:
// the editor runs for hours. A lock whose process is gone is stale.
std::unique_ptr<QLockFile> TryLock(const QString &rRecoveryPath) {
  auto lock = std::make_unique<QLockFile>(LockPathOf(rRecoveryPath));
  lock->setStaleLockTime(0);
  return lock->tryLock(0) ? std::move(lock) : nullptr;
}

// The project's own file and its paths' form named in a recovery file;
// false when the file is not a recovery file that reads.
bool ReadOriginal(const QString &rPath, QString &rOriginal, bool &rRelative) {
  QFile file(rPath);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  QDomDocument document;
  if (!document.setContent(&file))
    return false;
  const QDomElement root = document.documentElement();
  const QDomElement recovery = root.firstChildElement(QStringLiteral("Recovery"));
  if (root.tagName() != QLatin1String("CorvestaProject") || recovery.isNull())
    return false;
  rOriginal = recovery.firstChildElement(QStringLiteral("FileName")).text();
  rRelative =
      recovery.firstChildElement(QStringLiteral("RelativePaths")).text() == QLatin1String("1");
  return true;
}
} // namespace

tRecoveryFileC::tRecoveryFileC(const QString &rFolder) {
  // The time keeps the name unique when a left file's process id comes
  // round again.
  fPath = QDir(rFolder).filePath(QStringLiteral("recovery-%1-%2.cpf")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QDateTime::currentMSecsSinceEpoch()));
}

tRecoveryFileC::~tRecoveryFileC() {
  Remove();
}

bool tRecoveryFileC::Exists() const {
  return QFileInfo::exists(fPath);
}

QByteArray tRecoveryFileC::Bytes(const tProjectC &rProject) {
  QByteArray bytes = rProject.SnapshotBytes();
  QString recovery;
  XmlAppendLine(recovery, 1, QStringLiteral("<Recovery>"));
  XmlAppendElement(recovery, 2, QStringLiteral("FileName"), rProject.fFileName);
  // The paths inside are absolute whatever the project's form, which a
  // restored project must keep for its next save.
  if (rProject.fRelativePaths)
    XmlAppendElement(recovery, 2, QStringLiteral("RelativePaths"), QStringLiteral("1"));
  XmlAppendLine(recovery, 1, QStringLiteral("</Recovery>"));
  bytes.insert(bytes.lastIndexOf("</CorvestaProject>"), XmlEncodeLatin1(recovery));
  return bytes;
}

void tRecoveryFileC::Write(const tProjectC &rProject) {
  WriteBytes(Bytes(rProject));
}

void tRecoveryFileC::WriteBytes(const QByteArray &rBytes) {
  std::lock_guard guard(fMutex);
  if (rBytes == fWritten && QFileInfo::exists(fPath))
    return;

  if (!fLock) {
    QDir().mkpath(QFileInfo(fPath).absolutePath());
    fLock = TryLock(fPath);
    if (!fLock)
      FailRecovery(QStringLiteral("Cannot create file \"%1\".").arg(LockPathOf(fPath)));
  }
  QSaveFile file(fPath);
  if (!file.open(QIODevice::WriteOnly))
    FailRecovery(QStringLiteral("Cannot create file \"%1\". %2").arg(fPath, file.errorString()));
  if (file.write(rBytes) != rBytes.size()) {
    const QString error = file.errorString();
    file.cancelWriting();
    FailRecovery(QStringLiteral("Cannot write file \"%1\". %2").arg(fPath, error));
  }
  if (!file.commit())
    FailRecovery(QStringLiteral("Cannot write file \"%1\". %2").arg(fPath, file.errorString()));
  fWritten = rBytes;
}

void tRecoveryFileC::Remove() {
  std::lock_guard guard(fMutex);
  QFile::remove(fPath);
  fWritten.clear();
  // Last, so that no other process takes the file for left while it goes.
  fLock.reset();
}

QList<tRecoveryFileC::tLeftR> tRecoveryFileC::FindLeft(const QString &rFolder) {
  QList<tLeftR> left;
  const QFileInfoList files = QDir(rFolder).entryInfoList({cPattern}, QDir::Files, QDir::Time);
  for (const QFileInfo &info : files) {
    tLeftR entry{info.absoluteFilePath(), QString(), info.lastModified(), false};
    // Held by a running process (this one too): not left.
    if (!TryLock(entry.fPath))
      continue;
    if (ReadOriginal(entry.fPath, entry.fOriginalFileName, entry.fRelativePaths))
      left.append(entry);
  }
  return left;
}

QString tRecoveryFileC::Question(const tLeftR &rLeft) {
  const QString name = rLeft.fOriginalFileName.isEmpty()
                           ? QStringLiteral("<new>")
                           : QDir::toNativeSeparators(rLeft.fOriginalFileName);
  return QStringLiteral("Vantorel did not close properly. Restore the unsaved changes of %1?")
      .arg(name);
}

void tRecoveryFileC::Restore(const tLeftR &rLeft, tProjectC &rProject) {
  rProject.Clear();
  rProject.LoadFromFile(rLeft.fPath);
  rProject.fFileName = rLeft.fOriginalFileName;
  rProject.fRelativePaths = rLeft.fRelativePaths;
  Write(rProject);
  Discard(rLeft);
}

void tRecoveryFileC::Discard(const tLeftR &rLeft) {
  // Only while no running process has taken it up.
  if (const auto lock = TryLock(rLeft.fPath))
    QFile::remove(rLeft.fPath);
}

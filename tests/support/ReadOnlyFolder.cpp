/*
 * Makes a folder unwritable by a mount or by permissions, checks the outcome, and undoes the step
 * taken on destruction.
 */
#include "ReadOnlyFolder.h"

#include "ChildProgram.h"

#include <QDir>
#include <QFile>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace testfiles {

tReadOnlyFolderC::tReadOnlyFolderC(const QString &rPath) : fPath(rPath) {
#ifdef Q_OS_UNIX
  if (!QDir().mkpath(rPath))
    return;
  if (geteuid() == 0)
    fMounted =
        testapp::RunProgram("mount", {"-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", rPath}) == 0;
  else
    QFile::setPermissions(rPath, QFile::ReadOwner | QFile::ExeOwner);
  // If root's mount failed, the folder is still writable, access succeeds and fValid stays false.
  fValid = ::access(QFile::encodeName(rPath).constData(), W_OK) != 0;
#endif
}

tReadOnlyFolderC::~tReadOnlyFolderC() {
#ifdef Q_OS_UNIX
  if (fMounted)
    testapp::RunProgram("umount", {fPath});
  else
    QFile::setPermissions(fPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
}

} // namespace testfiles

/*
 * Turns a failed file operation into a sentence for the user in two stages. First a reason is
 * found, by examining the path, by matching the system's error text or by reading a parser's
 * message. It is a bare phrase without a full stop, because the sentence it is then put into
 * brings its own punctuation. The functions keep no state between calls, and the path checks
 * describe the disk as it is when they run, which may be after the failure itself.
 */
#include "FileMessages.h"

#include "base/ErrorText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace app {

namespace {
// The system's own answer to "may I write here?": a read-only mount says
// so even to the administrator, whom the permission bits do not stop.
int WriteAccessError(const QString &rFolder) {
#ifdef Q_OS_UNIX
  // errno is read straight after the failed call, before anything else can overwrite it.
  if (::access(QFile::encodeName(rFolder).constData(), W_OK) != 0)
    return errno;
  return 0;
#else
  return QFileInfo(rFolder).isWritable() ? 0 : EACCES;
#endif
}
} // namespace

QString PlainSystemText(const QString &rText) {
  QString text = rText.trimmed();
  while (text.endsWith(QLatin1Char('.')))
    text.chop(1);
  // The system's words for the errors a save or an open meets, in the
  // language the system speaks, become ours.
  static const int cKnown[] = {ENOSPC,       EROFS,  EACCES, EPERM,  ENOENT, EIO,     EFBIG,
                               ENAMETOOLONG, EMFILE, ENFILE, ENOMEM, EISDIR, ENOTDIR, EBUSY};
  for (const int error : cKnown) {
    // strerror answers in the current locale, so the comparison works in whatever language the
    // text came. "No space left on device." loses its stop, matches ENOSPC and becomes "the disk
    // is full".
    const QString system = QString::fromLocal8Bit(std::strerror(error));
    if (text.compare(system, Qt::CaseInsensitive) == 0)
      return error == EFBIG ? QStringLiteral("the file would be too large")
                            : ErrorText(error, tFileActionE::eWrite);
  }
  return text.left(1).toLower() + text.mid(1);
}

QString ShownName(const QString &rPath) {
  const QString name = QFileInfo(QDir::fromNativeSeparators(rPath)).fileName();
  // A path ending in a separator has no file name, so the whole path is shown rather than nothing.
  return name.isEmpty() ? QDir::toNativeSeparators(rPath) : name;
}

QString ReadProblem(const QString &rPath, const QString &rFallback) {
  const QFileInfo file(rPath);
  // Existence comes first: a missing file also counts as unreadable and of size 0, and would get
  // the wrong reason further down.
  if (!file.exists())
    return ErrorText(ENOENT, tFileActionE::eRead);
  if (file.isDir())
    return ErrorText(EISDIR, tFileActionE::eRead);
  if (!file.isReadable())
    return ErrorText(EACCES, tFileActionE::eRead);
  if (file.size() == 0)
    return QStringLiteral("the file is empty");
  return rFallback.isEmpty() ? ErrorText(0, tFileActionE::eRead) : rFallback;
}

QString WriteProblem(const QString &rPath, const QString &rFallback) {
  const QFileInfo file(rPath);
  const QFileInfo folder(file.absolutePath());
  if (!folder.exists())
    return ErrorText(ENOENT, tFileActionE::eWrite);
  if (!folder.isDir())
    return ErrorText(ENOTDIR, tFileActionE::eWrite);
  if (file.isDir())
    return ErrorText(EISDIR, tFileActionE::eWrite);
  // The folder is tested even when the file exists; the file's own permissions come after it.
  if (const int error = WriteAccessError(folder.absoluteFilePath()); error != 0)
    return ErrorText(error, tFileActionE::eWrite);
  // A file not yet made is reported as not writable too, hence the test for existence.
  if (file.exists() && !file.isWritable())
    return QStringLiteral("the file is read-only");
  return rFallback.isEmpty() ? ErrorText(0, tFileActionE::eWrite) : rFallback;
}

QString CouldNotOpen(const QString &rPath, const QString &rReason) {
  return QStringLiteral("Could not open %1: %2.").arg(ShownName(rPath), rReason);
}

QString CouldNotSave(const QString &rPath, const QString &rReason) {
  const QFileInfo file(rPath);
  // One arg call fills all the places in a single pass, so a "%2" within a file name stays as it
  // is.
  return QStringLiteral("Could not save %1 in %2: %3.")
      .arg(ShownName(rPath), QDir::toNativeSeparators(file.absolutePath()), rReason);
}

QString DamagedReason(const QString &rParserMessage) {
  static const QRegularExpression line(QStringLiteral(R"(\(line (\d+), column \d+\))"));
  const QRegularExpressionMatch match = line.match(rParserMessage);
  return match.hasMatch() ? QStringLiteral("the file is damaged (line %1)").arg(match.captured(1))
                          : QStringLiteral("the file is damaged");
}

namespace {
// Begins with a space because it is appended to a finished sentence.
const QString cPhotosNeedBeats =
    QStringLiteral(" Photos are placed on the beats, so none can be added to this music; open "
                   "it again with \"Open Music File...\" to find them.");
} // namespace

QString BeatsNotFound(const QString &rMusic, const QString &rError) {
  const QString name = ShownName(rMusic);
  const QString why =
      rError.isEmpty() ? QStringLiteral("The search for the beats of %1 was cancelled.").arg(name)
                       : QStringLiteral("No beats could be found in %1 (%2).").arg(name, rError);
  return why + cPhotosNeedBeats;
}

QString BeatsNotSaved(const QString &rMusic, const QString &rReason) {
  return QStringLiteral("The beats of %1 were found, but could not be saved (%2).")
             .arg(ShownName(rMusic), rReason) +
         cPhotosNeedBeats;
}

QString NoBeatsForPhotos(const QString &rMusic) {
  return QStringLiteral("%1 has no beats, and photos are placed on the beats of the music. Open "
                        "it again with \"Open Music File...\" to find its beats.")
      .arg(ShownName(rMusic));
}

} // namespace app

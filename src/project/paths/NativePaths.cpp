#include "NativePaths.h"

#include "Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {
#ifndef Q_OS_WIN
// Characters that are plain name characters on POSIX but carry meaning in
// the backslash form; they are parked in the private use area meanwhile.
constexpr char16_t kParkedBackslash = 0xF5C0;
constexpr char16_t kParkedColon = 0xF5C1;

QString ToBackslashForm(const QString &rPosix) {
  QString s = rPosix;
  s.replace(QLatin1Char('\\'), QChar(kParkedBackslash));
  s.replace(QLatin1Char(':'), QChar(kParkedColon));
  s.replace(QLatin1Char('/'), QLatin1Char('\\'));
  return s;
}

QString ToPosixForm(const QString &rBackslash) {
  QString s = rBackslash;
  s.replace(QLatin1Char('\\'), QLatin1Char('/'));
  s.replace(QChar(kParkedBackslash), QLatin1Char('\\'));
  s.replace(QChar(kParkedColon), QLatin1Char(':'));
  return s;
}
#endif
} // namespace

QString NativeMakeRelative(const QString &rBase, const QString &rTarget) {
  if (rTarget.isEmpty())
    return rTarget;
#ifdef Q_OS_WIN
  return MakeRelative(QDir::toNativeSeparators(rBase), QDir::toNativeSeparators(rTarget));
#else
  if (!rBase.startsWith(QLatin1Char('/')) || !rTarget.startsWith(QLatin1Char('/')))
    return rTarget;
  const QString relative =
      ToPosixForm(MakeRelative(ToBackslashForm(rBase), ToBackslashForm(rTarget)));
  // A backslash or colon in the result would read back as a separator or a
  // drive; such a name is kept absolute so that it is not lost.
  if (!relative.startsWith(QLatin1Char('/')) &&
      (relative.contains(QLatin1Char('\\')) || relative.contains(QLatin1Char(':'))))
    return rTarget;
  return relative;
#endif
}

QString NativeMakeAbsolute(const QString &rBase, const QString &rRelative) {
#ifdef Q_OS_WIN
  return MakeAbsolute(QDir::toNativeSeparators(rBase), rRelative);
#else
  if (rRelative.startsWith(QLatin1Char('/')))
    return rRelative;
  QString relative = NormalizeSlashes(rRelative);
  if (!SplitRoot(relative).isEmpty())
    return rRelative; // a drive, network path or URL written elsewhere
  return ToPosixForm(MakeAbsolute(ToBackslashForm(rBase), rRelative));
#endif
}

QString NativeFolderOf(const QString &rFilePath) {
  QString folder = QDir::toNativeSeparators(QFileInfo(rFilePath).absolutePath());
  if (!folder.endsWith(QDir::separator()))
    folder += QDir::separator();
  return folder;
}

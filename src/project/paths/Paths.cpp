/*
 * Converts backslash paths between absolute and relative form as text alone, without looking at
 * the disk. MakeRelative() and MakeAbsolute() first cut off the root with SplitRoot(), then work
 * through the components with helpers that shorten the string passed to them. MakeAbsolute()
 * normalizes slashes first; MakeRelative() compares its arguments as they come, case included.
 */
#include "Paths.h"

namespace {
const QChar kBackslash = QLatin1Char('\\');
const QString kSlashes = QStringLiteral("/\\");
const QString kParentStep = QStringLiteral("..\\");
const QString kCurrentStep = QStringLiteral(".\\");
} // namespace

// The result counts from 1 so that 0 can mean "not found"; callers subtract 1 to get the index.
int FindNthDelimiter(const QString &rSet, const QString &rText, int rN) {
  if (rN <= 0)
    return 0;
  int seen = 0;
  for (qsizetype i = 0; i < rText.size(); ++i)
    if (rSet.contains(rText.at(i)) && ++seen == rN)
      return static_cast<int>(i) + 1;
  return 0;
}

QString SplitRoot(QString &rPath) {
  if (rPath.size() <= 1)
    return QString();
  QString root;
  const qsizetype colon = rPath.indexOf(QLatin1Char(':'));
  // "C:\a" splits into the root "C:" and the rest "\a", which keeps its leading backslash.
  if (colon == 1) {
    root = rPath.left(2);
    rPath.remove(0, 2);
  } else if (colon >= 0) {
    // Scheme form: everything before the third slash of either kind.
    const int third = FindNthDelimiter(kSlashes, rPath, 3);
    const qsizetype cut = third == 0 ? rPath.size() : third - 1;
    root = rPath.left(cut);
    rPath.remove(0, cut);
    if (rPath.size() >= 2 && (rPath.at(1) == QLatin1Char('|') || rPath.at(1) == QLatin1Char(':'))) {
      root += rPath.left(2);
      rPath.remove(0, 2);
    }
  } else if (rPath.startsWith(QStringLiteral("\\\\"))) {
    // Network form: \\server\share.
    const int fourth = FindNthDelimiter(QString(kBackslash), rPath, 4);
    // In "\\srv\share\a" the fourth backslash is at index 11, so the root is "\\srv\share" and
    // "\a" remains.
    const qsizetype cut = fourth == 0 ? rPath.size() : fourth - 1;
    root = rPath.left(cut);
    rPath.remove(0, cut);
  }
  return root;
}

QString TakeFirstComponent(QString &rPath) {
  const qsizetype slash = rPath.indexOf(kBackslash);
  if (slash < 0) {
    QString all = rPath;
    rPath.clear();
    return all;
  }
  // The component keeps its backslash, so a folder "b\" does not compare equal to a final "b".
  QString component = rPath.left(slash + 1);
  rPath.remove(0, slash + 1);
  return component;
}

void StripLastComponent(QString &rPath) {
  qsizetype end = rPath.size();
  if (end > 0 && rPath.at(end - 1) == kBackslash)
    --end;
  // "\a\b\" becomes "\a\", and a path with no earlier backslash becomes empty.
  const qsizetype previous = end > 0 ? rPath.lastIndexOf(kBackslash, end - 1) : -1;
  rPath.truncate(previous + 1);
}

QString NormalizeSlashes(const QString &rPath) {
  QString s = rPath;
  s.replace(QLatin1Char('/'), kBackslash);
  return s;
}

QString MakeRelative(const QString &rBase, const QString &rTarget) {
  QString base = rBase, target = rTarget;
  if (SplitRoot(base) != SplitRoot(target))
    return rTarget;
  QString fromBase, fromTarget;
  bool differ = false;
  while (!base.isEmpty() && !target.isEmpty()) {
    fromBase = TakeFirstComponent(base);
    fromTarget = TakeFirstComponent(target);
    if (fromBase != fromTarget) {
      differ = true;
      break;
    }
  }
  if (differ) {
    // The loop has already taken the first unequal pair off both paths, so it is put back. From
    // "C:\a\b\" to "C:\a\c\f.txt", "b\" and "c\" return, and the one folder left in the base gives
    // "..\c\f.txt".
    base.prepend(fromBase);
    target.prepend(fromTarget);
  }
  while (!base.isEmpty()) {
    TakeFirstComponent(base);
    target.prepend(kParentStep);
  }
  return target;
}

QString MakeAbsolute(const QString &rBase, const QString &rRelative) {
  QString base = NormalizeSlashes(rBase);
  QString relative = NormalizeSlashes(rRelative);
  if (!SplitRoot(relative).isEmpty())
    return rRelative;
  const QString baseRoot = SplitRoot(base);
  if (relative.size() >= 2 && relative.at(0) == kBackslash)
    return baseRoot + rRelative;
  while (relative.startsWith(kCurrentStep))
    relative.remove(0, kCurrentStep.size());
  // Only leading steps are resolved; a "..\" further inside the path stays as it is.
  while (relative.startsWith(kParentStep)) {
    if (base != QString(kBackslash)) {
      StripLastComponent(base);
      relative.remove(0, kParentStep.size());
    } else {
      // At the root there is nothing left to strip, so surplus steps are dropped: "..\..\x"
      // against "C:\a\" gives "C:\x".
      while (relative.startsWith(kParentStep))
        relative.remove(0, kParentStep.size());
      return baseRoot + kBackslash + relative;
    }
  }
  if (base.isEmpty() || !base.endsWith(kBackslash))
    base += kBackslash;
  return baseRoot + base + relative;
}

/*
 * Settles the program's two folders by trying places in a fixed order and taking the first that
 * serves.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

QString ProgramFolder() {
  QString folder = qEnvironmentVariable("VANTOREL_HOME");
  if (folder.isEmpty())
    folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (folder.isEmpty())
    folder = QDir::homePath() + "/.vantorel";
  // Does no harm to a folder that exists, so it can run at each call.
  QDir().mkpath(folder);
  return QDir::cleanPath(folder);
}

QString BundledDataFolder() {
  const QString exeDir = QCoreApplication::applicationDirPath();
  const QStringList candidates = {
      exeDir + "/resources",
      exeDir + "/../share/vantorel",
#ifdef VANTOREL_SOURCE_RESOURCES
      QStringLiteral(VANTOREL_SOURCE_RESOURCES),
#endif
  };
  for (const QString &c : candidates)
    if (QDir(c).exists())
      return QDir::cleanPath(c);
  // Reached when no candidate exists, so a caller may get a path that is not there.
  return QDir::cleanPath(candidates.last());
}

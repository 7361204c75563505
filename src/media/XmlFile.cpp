/*
 * Loads the file's bytes, checks their nesting, then parses them; a step that fails throws an
 * error carrying both a text that names the file and a bare reason.
 */
#include "XmlFile.h"

#include "base/ErrorText.h"
#include "project/XmlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QDomDocument ReadXmlFile(const QString &rPath) {
  const QString shown = QDir::toNativeSeparators(rPath);
  QFile file(rPath);
  if (!file.open(QIODevice::ReadOnly)) {
    // The reason comes from the path's state: nothing there gives ENOENT, a directory EISDIR, and
    // whatever else would not open counts as EACCES.
    const QFileInfo info(rPath);
    const QString reason = !info.exists() ? ErrorText(ENOENT, tFileActionE::eRead)
                           : info.isDir() ? ErrorText(EISDIR, tFileActionE::eRead)
                                          : ErrorText(EACCES, tFileActionE::eRead);
    throw tXmlFileErrorC(QString("cannot open file \"%1\": %2").arg(shown, file.errorString()),
                         reason);
  }
  const QByteArray bytes = file.readAll();
  // Must come before setContent, so that input nested too deep is refused before a DOM tree is
  // built from it.
  if (const QString nesting = XmlNestingError(bytes); !nesting.isEmpty())
    throw tXmlFileErrorC(QString("%1 in \"%2\"").arg(nesting, shown),
                         QStringLiteral("the file is damaged (%1)").arg(nesting));
  QDomDocument document;
  QString message;
  int line = 0, column = 0;
  if (!document.setContent(bytes, &message, &line, &column))
    throw tXmlFileErrorC(
        QString("%1 (line %2, column %3) in \"%4\"").arg(message).arg(line).arg(column).arg(shown),
        QStringLiteral("the file is damaged (line %1)").arg(line));
  return document;
}

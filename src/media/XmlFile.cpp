/*
 * Reads the file whole, checks the nesting on the raw bytes, then parses those same bytes into a
 * DOM; a failure to open, nest or parse throws with the path in its message.
 */
#include "XmlFile.h"

#include "project/XmlText.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

QDomDocument ReadXmlFile(const QString &rPath) {
  // Only for the messages; the file is opened by rPath as given.
  const QString shown = QDir::toNativeSeparators(rPath);
  QFile file(rPath);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(
        QString("cannot open file \"%1\": %2").arg(shown, file.errorString()).toStdString());
  const QByteArray bytes = file.readAll();
  // Comes before setContent so that too deep a file is refused before a tree is built from it.
  if (const QString nesting = XmlNestingError(bytes); !nesting.isEmpty())
    throw std::runtime_error(QString("%1 in \"%2\"").arg(nesting, shown).toStdString());
  QDomDocument document;
  QString message;
  int line = 0, column = 0;
  if (!document.setContent(bytes, &message, &line, &column))
    throw std::runtime_error(QString("%1 (line %2, column %3) in \"%4\"")
                                 .arg(message)
                                 .arg(line)
                                 .arg(column)
                                 .arg(shown)
                                 .toStdString());
  return document;
}

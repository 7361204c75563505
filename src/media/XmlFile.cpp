#include "XmlFile.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

QDomDocument ReadXmlFile(const QString &rPath) {
  const QString shown = QDir::toNativeSeparators(rPath);
  QFile file(rPath);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(
        QString("cannot open file \"%1\": %2").arg(shown, file.errorString()).toStdString());
  QDomDocument document;
  QString message;
  int line = 0, column = 0;
  if (!document.setContent(&file, &message, &line, &column))
    throw std::runtime_error(QString("%1 (line %2, column %3) in \"%4\"")
                                 .arg(message)
                                 .arg(line)
                                 .arg(column)
                                 .arg(shown)
                                 .toStdString());
  return document;
}

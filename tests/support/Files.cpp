/*
 * Reads a file in one go; a failed open gives an empty array.
 */
#include "Files.h"

#include <QFile>

namespace testfiles {
QByteArray ReadBytes(const QString &rPath) {
  QFile file(rPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace testfiles

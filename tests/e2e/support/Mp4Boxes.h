#pragma once
// The top-level boxes of an MP4 file in file order ("ftyp", "moov", "mdat",
// ...): whether its index comes before its data.

#include <QFile>
#include <QStringList>
#include <QtEndian>

inline QStringList TopLevelBoxes(const QString &rPath) {
  QStringList boxes;
  QFile file(rPath);
  if (!file.open(QIODevice::ReadOnly))
    return boxes;
  qint64 at = 0;
  const qint64 size = file.size();
  while (at + 8 <= size) {
    file.seek(at);
    const QByteArray head = file.read(16);
    if (head.size() < 8)
      break;
    quint64 length = qFromBigEndian<quint32>(head.constData());
    if (length == 1 && head.size() >= 16)
      length = qFromBigEndian<quint64>(head.constData() + 8);
    else if (length == 0)
      length = quint64(size - at);
    boxes << QString::fromLatin1(head.mid(4, 4));
    if (length < 8)
      break;
    at += qint64(length);
  }
  return boxes;
}

#pragma once
// Readable failure messages for Qt values in the project tests.

#include <QByteArray>
#include <QString>
#include <ostream>

inline void PrintTo(const QString &rText, std::ostream *rOut) {
  *rOut << '"' << rText.toStdString() << '"';
}
inline void PrintTo(const QByteArray &rBytes, std::ostream *rOut) {
  *rOut << '"' << rBytes.toStdString() << '"';
}

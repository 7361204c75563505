#pragma once

#include <QByteArray>
#include <QString>

namespace testfiles {
// The whole file, or nothing when it cannot be read.
QByteArray ReadBytes(const QString &rPath);
} // namespace testfiles

#include "WriterErrors.h"

#include <stdexcept>

QString WithCodes(const QString &rMessage, int rCode) {
  const auto code = static_cast<quint32>(rCode);
  return QString("%1 - %2 - %3").arg(rMessage).arg(code).arg(code, 0, 16);
}

void ThrowConfigure(int rCode) {
  throw std::runtime_error(WithCodes("Can't configure ASF writer.", rCode).toStdString());
}

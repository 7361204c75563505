#pragma once
// The error texts of the video writer: the message, then the system code as
// unsigned decimal and hex.

#include <QString>

QString WithCodes(const QString &rMessage, int rCode);
// "Can't configure ASF writer." with the code, as std::runtime_error.
[[noreturn]] void ThrowConfigure(int rCode);

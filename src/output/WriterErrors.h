#pragma once
// The error texts of the video writer: the message, then the system code as
// unsigned decimal and hex.

#include "VideoProfile.h"

#include <QString>

QString WithCodes(const QString &rMessage, int rCode);
// "Can't configure ASF writer." (or "... MP4 writer.") with the code, as
// std::runtime_error.
[[noreturn]] void ThrowConfigure(tContainerE rContainer, int rCode);
// "Can't convert picture." with the code: a picture the writer's format
// could not be made from, whatever the container.
[[noreturn]] void ThrowConvert(int rCode);
// "Can't create file : NAME ." with the code, then rReason, or the system's
// own text for the code when rReason is empty.
[[noreturn]] void ThrowCreate(const QString &rFileName, int rCode, const QString &rReason = {});

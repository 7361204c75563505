/*
 * Builds the writer's error texts and throws them as std::runtime_error. The throwing functions
 * all pass through WithCodes, so the caller sees one layout whatever failed.
 */
#include "WriterErrors.h"

#include <stdexcept>

extern "C" {
#include <libavutil/error.h>
}

QString WithCodes(const QString &rMessage, int rCode) {
  // Negative codes become their unsigned 32-bit form before printing: -22 gives 4294967274 and
  // ffffffea.
  const auto code = static_cast<quint32>(rCode);
  return QString("%1 - %2 - %3").arg(rMessage).arg(code).arg(code, 0, 16);
}

void ThrowConfigure(tContainerE rContainer, int rCode) {
  const QString message =
      rContainer == eMp4 ? "Can't configure MP4 writer." : "Can't configure ASF writer.";
  throw std::runtime_error(WithCodes(message, rCode).toStdString());
}

void ThrowConvert(int rCode) {
  throw std::runtime_error(WithCodes("Can't convert picture.", rCode).toStdString());
}

void ThrowCreate(const QString &rFileName, int rCode, const QString &rReason) {
  QString reason = rReason;
  if (reason.isEmpty()) {
    // The codes alone tell a user nothing; the system's words do.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // av_strerror writes a generic text even for a code it does not know.
    av_strerror(rCode, text, sizeof text);
    reason = QString::fromLocal8Bit(text);
  }
  throw std::runtime_error(
      (WithCodes(QString("Can't create file : %1 .").arg(rFileName), rCode) + " - " + reason)
          .toStdString());
}

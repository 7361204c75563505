/*
 * Turns a failed step of the video writer into one sentence for the user and raises it as
 * std::runtime_error, with the text in UTF-8. FFmpeg codes are put into words by MediaErrorText as
 * write failures. Messages about creating or writing the file name its folder too, while a set-up
 * failure gives the bare file name.
 */
#include "WriterErrors.h"

#include "base/ErrorText.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace {
[[noreturn]] void Throw(const QString &rMessage) {
  throw std::runtime_error(rMessage.toStdString());
}

// "NAME in FOLDER", or "NAME" alone when there is no folder to name.
QString NameAndFolder(const QString &rFileName) {
  if (rFileName.isEmpty())
    return QStringLiteral("the video");
  const QFileInfo file(rFileName);
  // One arg call fills both places at once, so a file name that itself contains "%2" stays as it
  // is.
  return QStringLiteral("%1 in %2")
      .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
}

QString FileName(const QString &rFileName) {
  return rFileName.isEmpty() ? QStringLiteral("the video") : QFileInfo(rFileName).fileName();
}
} // namespace

void ThrowConfigure(const QString &rFileName, tContainerE rContainer, int rCode) {
  Throw(QStringLiteral("Could not make %1: the %2 video could not be set up (%3).")
            .arg(FileName(rFileName), rContainer == eMp4 ? "MP4" : "WMV",
                 MediaErrorText(rCode, tFileActionE::eWrite)));
}

void ThrowConvert(int rCode) {
  Throw(QStringLiteral("A photo could not be converted for the video (%1).")
            .arg(MediaErrorText(rCode, tFileActionE::eWrite)));
}

void ThrowCreate(const QString &rFileName, int rCode, const QString &rReason) {
  const QString reason = rReason.isEmpty() ? MediaErrorText(rCode, tFileActionE::eWrite) : rReason;
  Throw(QStringLiteral("Could not create %1: %2.").arg(NameAndFolder(rFileName), reason));
}

void ThrowWrite(const QString &rFileName, int rCode) {
  Throw(QStringLiteral("Could not write %1: %2.")
            .arg(NameAndFolder(rFileName), MediaErrorText(rCode, tFileActionE::eWrite)));
}

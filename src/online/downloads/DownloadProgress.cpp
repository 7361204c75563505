/*
 * Turns the figures of a running download into the status texts, with the speed and time part
 * shared by the entry and window texts.
 */
#include "DownloadProgress.h"

#include <QLocale>

double tDownloadProgressR::RemainingSeconds() const {
  // An unknown total of 0 makes this negative once bytes have arrived, and the remaining time is
  // then 0.
  const qint64 left = fTotal - fReceived;
  return left > 0 && fBytesPerSecond > 0 ? double(left) / fBytesPerSecond : 0.0;
}

QString FormatNumber2(double rValue) {
  QLocale locale;
  // The C locale omits group separators by default, so the option is cleared: 1234.5 becomes
  // "1,234.50" in an English locale.
  locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return locale.toString(rValue, 'f', 2);
}

namespace {
QString SpeedAndTimes(const tDownloadProgressR &rProgress) {
  return QString("speed %1 Kb/sec, elapsed %2 min, remains %3 min")
      .arg(FormatNumber2(rProgress.fBytesPerSecond / 1024),
           FormatNumber2(rProgress.fElapsedSeconds / 60),
           FormatNumber2(rProgress.RemainingSeconds() / 60));
}
} // namespace

QString ManagerProgressText(const tDownloadProgressR &rProgress) {
  // Dividing by 1024.0 keeps the fraction: 1536 bytes show as 1.50.
  return QString("  Downloading: %1 of %2 Kb")
      .arg(FormatNumber2(rProgress.fReceived / 1024.0), FormatNumber2(rProgress.fTotal / 1024.0));
}

QString EntryProgressText(const tDownloadProgressR &rProgress) {
  return QString("Downloading: %1 of %2 Kb proceed, ")
             .arg(FormatNumber2(rProgress.fReceived / 1024.0),
                  FormatNumber2(rProgress.fTotal / 1024.0)) +
         SpeedAndTimes(rProgress);
}

QString WindowProgressText(const tDownloadProgressR &rProgress) {
  return SpeedAndTimes(rProgress);
}

#pragma once
// Times in messages, as a person reads them off a player: "3:07", "1:02:05",
// and "0:00.2" where a tenth of a second matters.

#include <QString>
#include <cstdint>

// "3:07": rMs in whole seconds, rounded; hours where there are any.
inline QString ClockText(int64_t rMs) {
  const int64_t seconds = (rMs + 500) / 1000;
  if (seconds >= 3600)
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
  return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// "0:00.2": rMs to the tenth of a second below it.
inline QString ClockTextTenths(int64_t rMs) {
  const int64_t tenths = rMs / 100;
  return QStringLiteral("%1:%2.%3")
      .arg(tenths / 600)
      .arg(tenths / 10 % 60, 2, 10, QLatin1Char('0'))
      .arg(tenths % 10);
}

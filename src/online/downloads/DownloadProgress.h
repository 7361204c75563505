#pragma once
// Where a download stands after a block, and the texts the download rows
// and the download window show for it (numbers as "%.2n": two decimals with
// the locale's thousands separators).

#include <QString>
#include <QtGlobal>

struct tDownloadProgressR {
  qint64 fReceived = 0;
  qint64 fTotal = 0; // 0 while unknown
  double fBytesPerSecond = 0;
  double fElapsedSeconds = 0;
  // (total - received) / speed when both are positive, else 0.
  double RemainingSeconds() const;
};

// "%.2n" of the default locale.
QString FormatNumber2(double rValue);
// "  Downloading: R of T Kb", R and T in Kb (the download manager's row
// status, two spaces first).
QString ManagerProgressText(const tDownloadProgressR &rProgress);
// "Downloading: R of T Kb proceed, speed S Kb/sec, elapsed E min, remains
// M min" (the entry's progress text).
QString EntryProgressText(const tDownloadProgressR &rProgress);
// "speed S Kb/sec, elapsed E min, remains M min" (the download window).
QString WindowProgressText(const tDownloadProgressR &rProgress);

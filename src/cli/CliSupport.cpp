/*
 * Keeps command results apart from messages: JSON lines go to stdout; errors, warnings and
 * progress go to stderr. ReportProgress and FinishProgress share the last percentage and whether a
 * bar is showing, and FinishProgress resets both so that the next task starts afresh.
 */
#include "Commands.h"

#include <QJsonDocument>
#include <cstdio>
#include <unistd.h>

void PrintJsonLine(const QJsonObject &rObject) {
  const QByteArray text = QJsonDocument(rObject).toJson(QJsonDocument::Compact);
  std::fwrite(text.constData(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int FailWith(const QString &rMessage) {
  // simplified() turns line breaks into spaces, which keeps each error on one line.
  const QByteArray text = rMessage.simplified().toLocal8Bit();
  std::fprintf(stderr, "%s\n", text.constData());
  return 1;
}

void PrintWarning(const QString &rCommand, const QString &rMessage) {
  const QByteArray text = (rCommand + ": warning: " + rMessage.simplified()).toLocal8Bit();
  std::fprintf(stderr, "%s\n", text.constData());
  std::fflush(stderr);
}

namespace {
int gLastPercent = -1;
bool gBarShown = false;
} // namespace

void ReportProgress(const QString &rWhat, double rFraction) {
  const int percent = qBound(0, static_cast<int>(rFraction * 100.0), 100);
  if (percent == gLastPercent)
    return;
  gLastPercent = percent;
  const QByteArray what = rWhat.toLocal8Bit();
  if (isatty(fileno(stderr))) {
    // Whole-number division rounds down: 33 percent fills 33 * 40 / 100 = 13 of the 40 cells.
    const int width = 40, filled = percent * width / 100;
    std::fprintf(stderr, "\r%s [%s%s] %3d%%", what.constData(), QByteArray(filled, '#').constData(),
                 QByteArray(width - filled, '.').constData(), percent);
    gBarShown = true;
  } else {
    std::fprintf(stderr, "%s %d%%\n", what.constData(), percent);
  }
  std::fflush(stderr);
}

void FinishProgress() {
  if (gBarShown)
    std::fputc('\n', stderr);
  gBarShown = false;
  gLastPercent = -1;
}

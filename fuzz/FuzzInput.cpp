/*
 * Supplies fuzz harnesses with a Qt application and an input file that is rewritten for each run.
 * Trouble in this set-up aborts with a message.
 */
#include "FuzzInput.h"

#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

namespace {
void StartApplication() {
  if (QCoreApplication::instance())
    return;
  // The offscreen platform needs no display; a platform already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Static because QGuiApplication keeps referring to argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "vantorel-fuzz";
  static char *argv[] = {name, nullptr};
  // Lives until the process ends: the fuzzing engine owns main() and exits
  // without returning to it.
  new QGuiApplication(argc, argv);
}

[[noreturn]] void Stop(const QString &rWhy) {
  std::fprintf(stderr, "fuzz harness: %s\n", qPrintable(rWhy));
  std::abort();
}
} // namespace

tFuzzInputC::tFuzzInputC(const QString &rFileName) {
  StartApplication();
  if (!fFolder.isValid())
    Stop(QStringLiteral("cannot create a temporary folder: %1").arg(fFolder.errorString()));
  fPath = fFolder.filePath(rFileName);
}

QString tFuzzInputC::Write(const uint8_t *rData, size_t rSize) const {
  QFile file(fPath);
  // Truncating matters: 10 bytes written after a 100-byte input must not leave 90 old ones behind.
  // The file is closed on return, before the reader opens the path.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(reinterpret_cast<const char *>(rData), qint64(rSize)) != qint64(rSize))
    Stop(QStringLiteral("cannot write \"%1\": %2").arg(fPath, file.errorString()));
  return fPath;
}

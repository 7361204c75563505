#include "TestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <thread>

namespace testapp {

void ProcessFor(int rMs) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < rMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
}

bool WaitUntil(const std::function<bool()> &rDone, int rTimeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!rDone()) {
    if (timer.elapsed() > rTimeoutMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

int ThreadCount() {
  // Sanitizer runtimes start a helper thread of their own along with the
  // first thread of the process: start one first so that it is counted in
  // every reading alike.
  std::thread([] {}).join();
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("Threads:"))
      return line.mid(8).trimmed().toInt();
  return -1;
}

} // namespace testapp

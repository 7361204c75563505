#include "TestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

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

} // namespace testapp

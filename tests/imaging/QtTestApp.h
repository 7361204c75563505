#pragma once
// A QGuiApplication for the whole test executable (gtest_main owns main()).

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace testapp {
class tAppEnvironmentC : public ::testing::Environment {
public:
  void SetUp() override {
    if (!QCoreApplication::instance()) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
      static int argc = 1;
      static char name[] = "vantorel-test";
      static char *argv[] = {name, nullptr};
      fApp = new QGuiApplication(argc, argv);
    }
  }
  void TearDown() override {
    delete fApp;
    fApp = nullptr;
  }

private:
  QGuiApplication *fApp = nullptr;
};

// Runs the event loop (timers, queued calls) for rMs milliseconds.
inline void ProcessFor(int rMs) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < rMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
}

// Runs the event loop until rDone holds; false after rTimeoutMs.
inline bool WaitUntil(const std::function<bool()> &rDone, int rTimeoutMs = 20000) {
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

inline ::testing::Environment *const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new tAppEnvironmentC);
} // namespace testapp

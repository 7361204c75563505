// The main() of every test program: text, pictures, timers and queued calls
// need an application object, made here once for the whole run so that no
// test makes its own. Offscreen, so that no display is needed. Built twice:
// the widget tests get a QApplication (VANTOREL_TEST_WIDGETS).

#include <QByteArray>
#ifdef VANTOREL_TEST_WIDGETS
#include <QApplication>
using tTestApplication = QApplication;
#else
#include <QGuiApplication>
using tTestApplication = QGuiApplication;
#endif
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Run as root (CI, containers) Qt warns on every start that it has no
  // runtime folder; a private one keeps the tests' output to their own.
  QTemporaryDir runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  tTestApplication app(argc, argv);
  return RUN_ALL_TESTS();
}

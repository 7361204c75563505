#pragma once
// The program's one error handler: an error raised inside a user action
// shows its message in a message box and the window goes on working.

#include <QApplication>
#include <QString>
#include <exception>
#include <utility>

class QWidget;

namespace app {

void ShowErrorMessage(QWidget *rWindow, const QString &rMessage);
// The message of the exception being handled (call inside a catch).
QString CurrentErrorMessage();

// A slot that runs rAction under the handler; signal arguments are dropped.
template <class F> auto Guard(QWidget *rWindow, F rAction) {
  return [rWindow, action = std::move(rAction)]() {
    try {
      action();
    } catch (...) {
      ShowErrorMessage(rWindow, CurrentErrorMessage());
    }
  };
}

// The program's application object: whatever a handler throws (a slot not
// wrapped by Guard, an event handler) is shown the same way instead of
// ending the program.
class tApplicationC : public QApplication {
public:
  tApplicationC(int &rArgc, char **rArgv);
  bool notify(QObject *rReceiver, QEvent *rEvent) override;
};

} // namespace app

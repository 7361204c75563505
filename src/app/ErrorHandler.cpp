/*
 * Turns exceptions that escape a user action into message boxes: notify catches what event
 * delivery throws, CurrentErrorMessage rethrows it to read its text, and ShowErrorMessage shows
 * that.
 */
#include "ErrorHandler.h"

#include "ui/DialogService.h"

#include <QWidget>
#include <stdexcept>

namespace app {

void ShowErrorMessage(QWidget *rWindow, const QString &rMessage) {
  ui::tDialogServiceC::Message(rWindow ? rWindow->window() : nullptr, rMessage);
}

QString CurrentErrorMessage() {
  try {
    throw;
  } catch (const std::exception &rError) {
    return QString::fromUtf8(rError.what());
  } catch (...) {
    return QStringLiteral("An unexpected error occurred.");
  }
}

tApplicationC::tApplicationC(int &rArgc, char **rArgv) : QApplication(rArgc, rArgv) {}

bool tApplicationC::notify(QObject *rReceiver, QEvent *rEvent) {
  try {
    return QApplication::notify(rReceiver, rEvent);
  } catch (...) {
    // A receiver that is no widget casts to null, leaving the message without a window.
    ShowErrorMessage(qobject_cast<QWidget *>(rReceiver), CurrentErrorMessage());
    return false;
  }
}

} // namespace app

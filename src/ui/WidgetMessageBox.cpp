/*
 * Shows messages and questions as modal QMessageBox dialogs and translates icon, buttons and
 * result between the interface's enums and Qt's. The parent is looked up at each call, so a box
 * belongs to the window active at that moment, or to none when the application has no active
 * window.
 */
#include "WidgetMessageBox.h"

#include <QApplication>
#include <QMessageBox>

void tWidgetMessageBoxC::ShowMessage(const QString &rText) {
  QMessageBox::information(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                           rText);
}

tMessageAnswerE tWidgetMessageBoxC::Ask(const QString &rCaption, const QString &rText,
                                        tMessageIconE rIcon, tMessageButtonsE rButtons) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(rCaption);
  box.setText(rText);
  switch (rIcon) {
  case tMessageIconE::eInformation:
    box.setIcon(QMessageBox::Information);
    break;
  case tMessageIconE::eWarning:
    box.setIcon(QMessageBox::Warning);
    break;
  case tMessageIconE::eError:
    box.setIcon(QMessageBox::Critical);
    break;
  case tMessageIconE::eQuestion:
    box.setIcon(QMessageBox::Question);
    break;
  }
  // No escape button is set here, so QMessageBox itself decides which button closing the box
  // stands for.
  switch (rButtons) {
  case tMessageButtonsE::eOk:
    box.setStandardButtons(QMessageBox::Ok);
    break;
  case tMessageButtonsE::eOkCancel:
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    break;
  case tMessageButtonsE::eYesNo:
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    break;
  case tMessageButtonsE::eYesNoCancel:
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    break;
  }
  switch (box.exec()) {
  case QMessageBox::Ok:
    return tMessageAnswerE::eOk;
  case QMessageBox::Yes:
    return tMessageAnswerE::eYes;
  case QMessageBox::No:
    return tMessageAnswerE::eNo;
  // Covers Cancel and every result not named above, so an unknown outcome is never reported as
  // agreement.
  default:
    return tMessageAnswerE::eCancel;
  }
}

#pragma once
// The editor's message box: real QMessageBox dialogs over the active window.
// The program installs it with SetCurrentMessageBox; tests install their own
// box that answers as the test says.

#include "media/MessageBox.h"

class tWidgetMessageBoxC final : public IMessageBox {
public:
  void ShowMessage(const QString &rText) override;
  tMessageAnswerE Ask(const QString &rCaption, const QString &rText, tMessageIconE rIcon,
                      tMessageButtonsE rButtons) override;
};

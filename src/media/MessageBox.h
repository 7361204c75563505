#pragma once
// Where the media layer shows a message to the user. The editor installs a
// box that opens a real message box; without one (the CLI, tests, any
// headless run) messages go to stderr.

#include <QString>

// The icon of a question.
enum class tMessageIconE { eInformation, eWarning, eError, eQuestion };
// The buttons a question offers, and the one that answered it.
enum class tMessageButtonsE { eOk, eOkCancel, eYesNo, eYesNoCancel };
enum class tMessageAnswerE { eOk, eCancel, eYes, eNo };

class IMessageBox {
public:
  virtual ~IMessageBox() = default;
  virtual void ShowMessage(const QString &rText) = 0;
  // Asks rText under rCaption. A box that cannot ask (no one to answer)
  // shows the text and gives the answer that changes nothing: Cancel, or No
  // where there is no Cancel.
  virtual tMessageAnswerE Ask(const QString &rCaption, const QString &rText, tMessageIconE rIcon,
                              tMessageButtonsE rButtons);
};

// The installed message box, or the stderr one when none is installed.
IMessageBox &CurrentMessageBox();
// Installs rBox (not owned; nullptr restores the stderr one).
void SetCurrentMessageBox(IMessageBox *rBox);

#pragma once
// Where the media layer shows a message to the user. The editor installs a
// box that opens a real message box; without one (the CLI, tests, any
// headless run) messages go to stderr.

#include <QString>

class IMessageBox {
public:
  virtual ~IMessageBox() = default;
  virtual void ShowMessage(const QString &rText) = 0;
};

// The installed message box, or the stderr one when none is installed.
IMessageBox &CurrentMessageBox();
// Installs rBox (not owned; nullptr restores the stderr one).
void SetCurrentMessageBox(IMessageBox *rBox);

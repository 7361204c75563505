#pragma once
// The one-line text prompt: a fixed dialog with a word-wrapping prompt, an
// edit, "OK" (the default button) and "Cancel" (Escape).

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TTextPrompt : public QDialog {
  Q_OBJECT
public:
  // Centred on rParent (the main window) when shown.
  explicit TTextPrompt(QWidget *rParent = nullptr);

  // Shows the prompt modally with rText in the edit; on "OK" copies the
  // edit back into rText and returns true, on "Cancel" leaves rText as it
  // was and returns false.
  bool Prompt(const QString &rTitle, const QString &rPrompt, QString &rText);

  QLabel *fPromptLbl;
  QLineEdit *fTextEdt;
  QPushButton *fOkBtn;
  QPushButton *fCancelBtn;
};

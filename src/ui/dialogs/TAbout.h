#pragma once
// The About box: the program's logo, its version and an "OK" button.
// Shown modally from "Help" → "About...".

#include <QDialog>

class QLabel;
class QPushButton;

class TAbout : public QDialog {
  Q_OBJECT
public:
  explicit TAbout(QWidget *rParent = nullptr);

  QLabel *Logo() const { return fLogo; }
  QLabel *VersionLabel() const { return fVersion; }
  QPushButton *OkButton() const { return fOk; }

private:
  QLabel *fLogo;
  QLabel *fVersion;
  QPushButton *fOk;
};

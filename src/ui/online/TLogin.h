#pragma once
// The sign-in dialog: display name and password, "Auto Login", and the
// links to the service's help pages. "&Login" checks the account on the
// service without holding the window (a busy cursor on the dialog, the
// fields and buttons disabled meanwhile); closing the dialog breaks the
// check off. Used for one showing only.

#include "online/SignIn.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TServiceLink;

class TLogin : public QDialog {
  Q_OBJECT
public:
  // The result that asks for the account creation dialog.
  static constexpr int kRegister = 2;

  TLogin(tSignInC &rSignIn, QWidget *rParent = nullptr);
  ~TLogin() override;

  QLineEdit *DisplayNameEdit() const { return fName; }
  QLineEdit *PasswordEdit() const { return fPassword; }
  QCheckBox *AutoLoginBox() const { return fAutoLogin; }
  QPushButton *LoginButton() const { return fLoginBtn; }
  QPushButton *RegisterButton() const { return fRegisterBtn; }
  QLabel *PendingLabel() const { return fPendingLbl; }
  TServiceLink *ResendEmailLink() const { return fResendEmail; }
  TServiceLink *ResendLoginLink() const { return fResendLogin; }
  TServiceLink *SupportLink() const { return fSupport; }
  // A check of the account is under way.
  bool IsBusy() const { return fBusy; }

  // Before the showing: the stored account's state (step 2 and 3 of the
  // sign-in), with the stored password; rPending fills the fields.
  void ShowStored(bool rComplete, bool rPending, const QString &rUser, const QString &rPassword);
  void SetBusy(bool rBusy);

  static QString PendingText();
  static QString AccountCaption();

protected:
  bool eventFilter(QObject *rWatched, QEvent *rEvent) override;
  void showEvent(QShowEvent *rEvent) override;
  void done(int rResult) override;

private:
  void refreshEnabled();
  void loginClicked();
  void checked(tAccountCheckE rResult);
  void showPending();
  void showRefused(const QString &rCaption);

  tSignInC &fSignIn;
  QLineEdit *fName, *fPassword;
  QCheckBox *fAutoLogin;
  QPushButton *fLoginBtn, *fRegisterBtn;
  QLabel *fPendingLbl, *fRunOnlyLbl;
  TServiceLink *fResendEmail, *fResendLogin, *fSupport;
  bool fBusy = false;
  bool fClosed = false;
  // The calls of the check under way are its children.
  QPointer<QObject> fCheck;
};

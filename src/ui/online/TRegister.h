#pragma once
// The account creation dialog: e-mail, display name, the password twice and
// the terms of service. "&Register" creates the account on the service
// without holding the window; closing the dialog breaks the call off. Used
// for one showing only.

#include "online/SignIn.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TServiceLink;

class TRegister : public QDialog {
  Q_OBJECT
public:
  explicit TRegister(tSignInC &rSignIn, QWidget *rParent = nullptr);

  QLineEdit *EmailEdit() const { return fEmail; }
  QLineEdit *DisplayNameEdit() const { return fName; }
  QLineEdit *PasswordEdit() const { return fPassword; }
  QLineEdit *ConfirmEdit() const { return fConfirm; }
  QCheckBox *TermsBox() const { return fTerms; }
  TServiceLink *TermsLink() const { return fTermsLink; }
  TServiceLink *SupportLink() const { return fSupportLink; }
  QPushButton *RegisterButton() const { return fRegisterBtn; }
  QPushButton *CancelButton() const { return fCancelBtn; }
  bool IsBusy() const { return fBusy; }

protected:
  bool eventFilter(QObject *rWatched, QEvent *rEvent) override;
  void done(int rResult) override;

private:
  void refreshEnabled();
  void registerClicked();
  void setBusy(bool rBusy);

  tSignInC &fSignIn;
  QLineEdit *fEmail, *fName, *fPassword, *fConfirm;
  QCheckBox *fTerms;
  TServiceLink *fTermsLink, *fSupportLink;
  QPushButton *fRegisterBtn, *fCancelBtn;
  bool fBusy = false;
  QPointer<tVnCallC> fCall;
};

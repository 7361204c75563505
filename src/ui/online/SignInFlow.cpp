/*
 * Chains the sign-in dialogs and account checks through callbacks, so each function returns before
 * the outcome is known and hands it to rDone. EnsureUploadSignIn() tries the stored account first
 * and falls back to SignIn(), which may move on to RunRegister(). The callbacks hold rSignIn by
 * reference, so it must outlive the whole sequence.
 */
#include "SignInFlow.h"

#include "TLogin.h"
#include "TRegister.h"
#include "online/StoredAccount.h"
#include "ui/DialogService.h"

#include <QPointer>

namespace signinflow {

namespace {
void RunRegister(QWidget *rParent, tSignInC &rSignIn, std::function<void(int)> rDone) {
  auto *dialog = new TRegister(rSignIn, rParent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(true);
  // The parent is the connection's context: if it is destroyed first, the handler doesn't run and
  // rDone isn't called.
  QObject::connect(dialog, &QDialog::finished, rParent, [rParent, &rSignIn, rDone](int rResult) {
    if (rResult != QDialog::Accepted) {
      ui::tDialogServiceC::Ask(
          rParent,
          "Registration is required to upload videos to Vantorel! - please be sure to "
          "register",
          tMessageButtonsE::eOk, tMessageIconE::eWarning, "Registration Required");
      rDone(2);
      return;
    }
    // A new account is normally still pending: that ends here, silently.
    rSignIn.CheckAccount(true, {}, {}, rParent, [rDone](tAccountCheckE rCheck) {
      rDone(rCheck == eVerifiedAccount ? 0 : 2);
    });
  });
  dialog->show();
}
} // namespace

void SignIn(QWidget *rParent, tSignInC &rSignIn, std::function<void(int rResult)> rDone) {
  auto *dialog = new TLogin(rSignIn, rParent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(true);
  // The dialog deletes itself on closing, perhaps before the answers below arrive. It is handed to
  // both calls as their owner, and the callbacks rely on not being run once it is gone.
  QPointer<TLogin> login(dialog);
  // Login's own results are translated here: accepted gives 0, kRegister goes on to the
  // registration, which then calls rDone itself, and everything else gives 2.
  QObject::connect(dialog, &QDialog::finished, rParent, [rParent, &rSignIn, rDone](int rResult) {
    if (rResult == QDialog::Accepted)
      rDone(0);
    else if (rResult == TLogin::kRegister)
      RunRegister(rParent, rSignIn, rDone);
    else
      rDone(2);
  });
  // The stored account's state fills the dialog while it is already shown,
  // busy until the service answered.
  dialog->SetBusy(true);
  dialog->show();
  const QString user = storedaccount::ReadStoredUserName();
  storedaccount::ReadStoredPassword(dialog, [login, &rSignIn, user](const QString &rPassword) {
    const bool complete = storedaccount::StoredSignInComplete(rPassword);
    // True with empty texts asks about the stored account; TLogin passes false with the typed name
    // and password.
    rSignIn.CheckAccount(true, {}, {}, login,
                         [login, complete, user, rPassword](tAccountCheckE rCheck) {
                           login->SetBusy(false);
                           // Even a verified stored account leaves the dialog open; the person
                           // still has to log in or close it.
                           login->ShowStored(complete, rCheck == ePending, user, rPassword);
                         });
  });
}

void EnsureUploadSignIn(QWidget *rParent, tSignInC &rSignIn,
                        std::function<void(bool rSuccess)> rDone) {
  rSignIn.ClearLastError();
  auto viaDialog = [rParent, &rSignIn, rDone] {
    SignIn(rParent, rSignIn, [rDone](int rResult) { rDone(rResult == 0); });
  };
  storedaccount::ReadStoredPassword(
      rParent, [rParent, &rSignIn, rDone, viaDialog](const QString &rPassword) {
        const bool complete = storedaccount::StoredSignInComplete(rPassword);
        // Only a guest costs a new check; in other states the sign-in's known state decides below.
        if (rSignIn.SignInState() == eGuest) {
          rSignIn.CheckAccount(
              true, {}, {}, rParent, [rParent, rDone, viaDialog, complete](tAccountCheckE rCheck) {
                // A pending account gets this message and then the dialog as well, since it fails
                // the test that follows.
                if (rCheck == ePending)
                  ui::tDialogServiceC::Ask(rParent, TLogin::PendingText(), tMessageButtonsE::eOk,
                                           tMessageIconE::eWarning, TLogin::AccountCaption());
                // Both are needed: a verified account whose stored sign-in is incomplete still
                // goes through the dialog.
                if (rCheck == eVerifiedAccount && complete)
                  rDone(true);
                else
                  viaDialog();
              });
          return;
        }
        if (rSignIn.SignInState() == eVerified && complete)
          rDone(true);
        else
          viaDialog();
      });
}

} // namespace signinflow

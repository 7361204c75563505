/*
 * Asks for a display name and password, has them checked through tSignInC and turns the answer
 * into a closed dialog or a changed window. A check runs from loginClicked() to checked(), with
 * SetBusy() locking the input in between. A verified account is stored and ends the dialog; the
 * other answers leave it open with a message. Closing goes through done(), which drops a check
 * still under way.
 */
#include "TLogin.h"

#include "ServiceLink.h"
#include "online/PasswordStore.h"
#include "online/StoredAccount.h"
#include "ui/Accessible.h"
#include "ui/DialogService.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString cCaption = QStringLiteral("Vantorel");

QLineEdit *MakeEdit(QWidget *rParent, const QString &rName, const QString &rHint, bool rMasked) {
  auto *edit = new QLineEdit(rParent);
  // Longer input, typed or pasted, is cut at 40 characters.
  edit->setMaxLength(40);
  if (rMasked) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");
  }
  ui::SetAccessible(edit, rName, rHint);
  return edit;
}
} // namespace

QString TLogin::PendingText() {
  return QStringLiteral("Account is Pending Authorization - Please click the link that was sent "
                        "in your E-mail!  \r\nYou will need to verify before Uploading-");
}

QString TLogin::AccountCaption() {
  return QStringLiteral("Vantorel Account Services");
}

// The sign-in is kept by reference and must outlive the dialog.
TLogin::TLogin(tSignInC &rSignIn, QWidget *rParent) : QDialog(rParent), fSignIn(rSignIn) {
  setObjectName("TLogin");
  setWindowTitle(cCaption);
  ui::SetAccessible(this, tr("Upload Login"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(ui::NewHeading(tr("  Upload Login"), this));
  auto *intro = new QLabel(tr("Login to your Vantorel account- or register today for instant "
                              "Online Uploading/Viewing of your Movies!"),
                           this);
  intro->setWordWrap(true);
  ui::SetAccessible(intro, intro->text());
  layout->addWidget(intro);

  auto *form = new QFormLayout;
  fName = MakeEdit(this, tr("DisplayName"), tr("The display name of your Vantorel account"), false);
  fPassword = MakeEdit(this, tr("Password"), tr("The password of your Vantorel account"), true);
  auto *nameLbl = new QLabel(tr("DisplayName:"), this);
  auto *passwordLbl = new QLabel(tr("Password:"), this);
  nameLbl->setBuddy(fName);
  passwordLbl->setBuddy(fPassword);
  form->addRow(nameLbl, fName);
  form->addRow(passwordLbl, fPassword);
  layout->addLayout(form);

  fAutoLogin = new QCheckBox(tr("Auto Login"), this);
  ui::SetAccessible(fAutoLogin, fAutoLogin->text(),
                    tr("Sign in with this account each time Vantorel starts"));
  layout->addWidget(fAutoLogin);
  fPendingLbl = new QLabel(tr("Previous Login Pending E-mail verification"), this);
  ui::SetAccessible(fPendingLbl, fPendingLbl->text());
  fPendingLbl->hide();
  layout->addWidget(fPendingLbl);
  fRunOnlyLbl = new QLabel(passwordstore::RunOnlyText(), this);
  fRunOnlyLbl->setWordWrap(true);
  ui::SetAccessible(fRunOnlyLbl, fRunOnlyLbl->text());
  fRunOnlyLbl->setVisible(passwordstore::RunOnly());
  layout->addWidget(fRunOnlyLbl);

  fResendEmail = new TServiceLink(tr("Re-send E-mail"), "/resend",
                                  tr("Send the e-mail that confirms your account again"), this);
  fResendEmail->hide();
  fResendLogin = new TServiceLink(tr("Re-Send my Login Information"), "/resend",
                                  tr("Have your login information sent to your e-mail"), this);
  fSupport = new TServiceLink(tr("Login Problems - Contact Support"), "/support",
                              tr("Open the service's support page"), this);
  layout->addWidget(fResendEmail);
  layout->addWidget(fResendLogin);
  layout->addWidget(fSupport);

  auto *hint = new QLabel(
      tr("Not Registered? Click on Register to activate a Free Account with Vantorel"), this);
  hint->setWordWrap(true);
  ui::SetAccessible(hint, hint->text());
  layout->addWidget(hint);
  auto *buttons = new QHBoxLayout;
  fLoginBtn = new QPushButton(tr("&Login"), this);
  // Enter in one of the edits presses this button, provided refreshEnabled() has enabled it.
  fLoginBtn->setDefault(true);
  ui::SetAccessible(fLoginBtn, tr("Login"), tr("Sign in with this account"));
  fRegisterBtn = new QPushButton(tr("&Register"), this);
  fRegisterBtn->setAutoDefault(false);
  ui::SetAccessible(fRegisterBtn, tr("Register"), tr("Create a free Vantorel account"));
  buttons->addStretch(1);
  buttons->addWidget(fLoginBtn);
  buttons->addWidget(fRegisterBtn);
  layout->addLayout(buttons);

  fName->installEventFilter(this);
  fPassword->installEventFilter(this);
  connect(fName, &QLineEdit::textChanged, this, &TLogin::refreshEnabled);
  connect(fPassword, &QLineEdit::textChanged, this, &TLogin::refreshEnabled);
  connect(fLoginBtn, &QPushButton::clicked, this, &TLogin::loginClicked);
  // A result of its own, neither accepted nor rejected, by which the caller knows to open the
  // registration.
  connect(fRegisterBtn, &QPushButton::clicked, this, [this] { done(kRegister); });
  refreshEnabled();
}

TLogin::~TLogin() = default;

// Takes over what is known of the stored account. The edits are filled only when it is pending;
// otherwise rUser and rPassword go unused and a complete account merely ticks "Auto Login".
void TLogin::ShowStored(bool rComplete, bool rPending, const QString &rUser,
                        const QString &rPassword) {
  fAutoLogin->setChecked(rComplete);
  // Has to come before showPending(), which shows the label again.
  fPendingLbl->hide();
  if (rPending) {
    showPending();
    fName->setText(rUser);
    fPassword->setText(rPassword);
  }
  refreshEnabled();
}

bool TLogin::eventFilter(QObject *rWatched, QEvent *rEvent) {
  // A recheck on top of the textChanged connections; the event itself still reaches the edit.
  if (rEvent->type() == QEvent::KeyRelease && (rWatched == fName || rWatched == fPassword))
    refreshEnabled();
  return QDialog::eventFilter(rWatched, rEvent);
}

void TLogin::showEvent(QShowEvent *rEvent) {
  QDialog::showEvent(rEvent);
  refreshEnabled();
}

void TLogin::refreshEnabled() {
  // Login and "Auto Login" need both texts. After ShowStored() with a complete, verified account
  // the box can thus be ticked yet disabled, until a name and a password are entered.
  const bool both = !fName->text().isEmpty() && !fPassword->text().isEmpty();
  fLoginBtn->setEnabled(!fBusy && both);
  fAutoLogin->setEnabled(!fBusy && both);
}

void TLogin::SetBusy(bool rBusy) {
  // Repeated calls with the same state do nothing, so done() can clear the busy state without
  // knowing whether it was set, and the focus isn't moved needlessly.
  if (fBusy == rBusy)
    return;
  fBusy = rBusy;
  if (rBusy)
    setCursor(Qt::BusyCursor);
  else
    unsetCursor();
  fName->setEnabled(!rBusy);
  fPassword->setEnabled(!rBusy);
  fRegisterBtn->setEnabled(!rBusy);
  refreshEnabled();
  // Disabling the edits took the focus from them. It goes to the first thing left to enter: an
  // empty name, otherwise the password. This must follow the enabling above, because a disabled
  // widget can't take the focus.
  if (!rBusy && !fName->hasFocus() && !fPassword->hasFocus())
    (fName->text().isEmpty() ? fName : fPassword)->setFocus();
}

void TLogin::loginClicked() {
  if (fBusy || fName->text().isEmpty() || fPassword->text().isEmpty())
    return;
  SetBusy(true);
  // Each check has an owner object of its own, so an earlier one can be dropped without touching
  // the dialog.
  if (fCheck)
    fCheck->deleteLater();
  fCheck = new QObject(this);
  fSignIn.CheckAccount(false, fName->text(), fPassword->text(), fCheck,
                       [this](tAccountCheckE rResult) { checked(rResult); });
}

void TLogin::showPending() {
  // Pending and refused are opposites: here the confirmation e-mail can be sent again, while
  // showRefused() offers the login information instead.
  fResendEmail->show();
  fPendingLbl->show();
  fResendLogin->hide();
  setWindowTitle(cCaption + " ::Pending Previous Activation");
}

// Serves both a refused account and a failed connection; only the caption tells them apart.
void TLogin::showRefused(const QString &rCaption) {
  fResendLogin->show();
  fResendEmail->hide();
  fPendingLbl->hide();
  setWindowTitle(rCaption);
}

void TLogin::checked(tAccountCheckE rResult) {
  // Set by done(): an answer that still arrives after closing must neither store an account nor
  // open a message.
  if (fClosed)
    return;
  // Still the texts that were sent for checking, because the edits are disabled while the dialog
  // is busy.
  const QString user = fName->text(), password = fPassword->text();
  switch (rResult) {
  case eVerifiedAccount: {
    // Read now and carried along, as the storing may finish later.
    const bool autoLogin = fAutoLogin->isChecked();
    // Closed once the password is stored (or kept for the run).
    storedaccount::WriteStoredAccount(user, password, this, [this, autoLogin](bool rInKeychain) {
      storedaccount::WriteLogin(autoLogin);
      // The notice is taken only if the password missed the keychain; the order of the two tests
      // keeps it available otherwise.
      if (!rInKeychain && passwordstore::TakeRunOnlyNotice()) {
        fRunOnlyLbl->show();
        ui::tDialogServiceC::Ask(this, fRunOnlyLbl->text(), tMessageButtonsE::eOk,
                                 tMessageIconE::eWarning, AccountCaption());
      }
      SetBusy(false);
      accept();
    });
    // Skips the common end: the dialog stays busy until the callback above closes it.
    return;
  }
  case ePending:
    // Stored although not yet verified, so that the next sign-in can fill it in through
    // ShowStored(). The "Auto Login" choice isn't written here, and the dialog stays open.
    storedaccount::WriteStoredAccount(user, password, this, [this](bool rInKeychain) {
      if (!rInKeychain && passwordstore::TakeRunOnlyNotice())
        fRunOnlyLbl->show();
    });
    showPending();
    // Ends the busy state before the message, so the edits are usable again once it is dismissed.
    SetBusy(false);
    ui::tDialogServiceC::Ask(this, PendingText(), tMessageButtonsE::eOk, tMessageIconE::eWarning,
                             AccountCaption());
    break;
  case eRefused:
    showRefused(cCaption + " :: Verify Account Information");
    SetBusy(false);
    ui::tDialogServiceC::Ask(
        this,
        "Please check your DisplayName/Password - Vantorel could not verify the account!\r\nIf "
        "you would like to register as a new user - Please click Register!",
        tMessageButtonsE::eOk, tMessageIconE::eWarning, AccountCaption());
    break;
  case eNoConnection:
    showRefused(cCaption + " :: Local Connection Error");
    SetBusy(false);
    ui::tDialogServiceC::Ask(this, fSignIn.LastError(), tMessageButtonsE::eOk,
                             tMessageIconE::eWarning, "Vantorel Notification");
    break;
  }
  refreshEnabled();
}

// Accepting, rejecting and the register button all end here, which makes it the one place to stop
// a check.
void TLogin::done(int rResult) {
  // Closing breaks off a check under way (its calls go with their owner;
  // later, since one of them may be reporting right now).
  fClosed = true;
  if (fCheck)
    fCheck->deleteLater();
  fCheck = nullptr;
  SetBusy(false);
  QDialog::done(rResult);
}

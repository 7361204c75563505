/*
 * Builds the account creation form and runs one registration at a time. Text changes, key releases
 * and the terms box lead to refreshEnabled, which decides whether "Register" is offered. A click
 * compares the two passwords, locks the form through setBusy and starts the call; a failure
 * unlocks it for another try, a success first stores the name and password and then accepts. Both
 * accept and reject end in done, which cancels a call still held in fCall.
 */
#include "TRegister.h"

#include "ServiceLink.h"
#include "online/PasswordStore.h"
#include "online/StoredAccount.h"
#include "ui/Accessible.h"
#include "ui/DialogService.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit *MakeRegisterEdit(QWidget *rParent, const QString &rName, const QString &rHint,
                            bool rMasked) {
  auto *edit = new QLineEdit(rParent);
  edit->setMaxLength(40);
  if (rMasked) {
    edit->setEchoMode(QLineEdit::Password);
    // The property takes a Unicode number: 42 is the asterisk, shown instead of the style's own
    // mask character.
    edit->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");
  }
  ui::SetAccessible(edit, rName, rHint);
  return edit;
}

QLabel *Text(QWidget *rParent, const QString &rText) {
  auto *label = new QLabel(rText, rParent);
  label->setWordWrap(true);
  ui::SetAccessible(label, rText.trimmed());
  return label;
}
} // namespace

// The fields are connected to refreshEnabled before fRegisterBtn exists, so no field may be given
// text until the button is made. The closing refreshEnabled call leaves "Register" disabled, as
// the fields start empty.
TRegister::TRegister(tSignInC &rSignIn, QWidget *rParent) : QDialog(rParent), fSignIn(rSignIn) {
  setObjectName("TRegister");
  setWindowTitle("Vantorel");
  ui::SetAccessible(this, tr("Free Registration Service"));
  auto *layout = new QVBoxLayout(this);
  QLabel *header = ui::NewHeading(tr("  Free Registration Service"), this);
  header->setWordWrap(true);
  layout->addWidget(header);
  layout->addWidget(Text(this, tr("Register your free account today! - Upload and Share your "
                                  "Movies online with Vantorel")));
  layout->addWidget(Text(this, tr("Creating a Vantorel account is easy - just fill in the "
                                  "required information below and click Register!  Your account "
                                  "will be created, and you can enjoy the service.")));

  auto *form = new QFormLayout;
  fEmail = MakeRegisterEdit(this, tr("Email"), tr("Your e-mail address; the service confirms it"),
                            false);
  fName = MakeRegisterEdit(this, tr("DisplayName"), tr("The name others see, and you sign in with"),
                           false);
  fPassword = MakeRegisterEdit(this, tr("Password"), tr("The password of your new account"), true);
  fConfirm = MakeRegisterEdit(this, tr("Confirm Password"), tr("The same password again"), true);
  const std::pair<QString, QLineEdit *> rows[] = {{tr("Email:"), fEmail},
                                                  {tr("DisplayName:"), fName},
                                                  {tr("Password:"), fPassword},
                                                  {tr("Confirm Password:"), fConfirm}};
  for (const auto &[text, edit] : rows) {
    auto *label = new QLabel(text, this);
    // addRow sets a buddy by itself only when given plain text; with a ready label it must be done
    // here.
    label->setBuddy(edit);
    form->addRow(label, edit);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, &TRegister::refreshEnabled);
  }
  layout->addLayout(form);

  auto *terms = new QHBoxLayout;
  // The box has no text, as the link beside it shows the words; its accessible name therefore has
  // to be set separately.
  fTerms = new QCheckBox(this);
  ui::SetAccessible(fTerms, tr("I Accept the Terms of Service"),
                    tr("Tick to accept the service's terms"));
  fTermsLink = new TServiceLink(tr("I Accept the Terms of Service"), "/terms",
                                tr("Read the terms of service"), this);
  terms->addWidget(fTerms);
  terms->addWidget(fTermsLink);
  terms->addStretch(1);
  layout->addLayout(terms);
  connect(fTerms, &QCheckBox::clicked, this, &TRegister::refreshEnabled);

  fSupportLink = new TServiceLink(tr("Problems - Contact Support"), "/support",
                                  tr("Open the service's support page"), this);
  layout->addWidget(fSupportLink);

  auto *buttons = new QHBoxLayout;
  fRegisterBtn = new QPushButton(tr("&Register"), this);
  fRegisterBtn->setDefault(true);
  ui::SetAccessible(fRegisterBtn, tr("Register"), tr("Create the account"));
  fCancelBtn = new QPushButton(tr("&Cancel"), this);
  // Otherwise Cancel would become the default button when focused, and Enter would press it
  // instead of "Register".
  fCancelBtn->setAutoDefault(false);
  ui::SetAccessible(fCancelBtn, tr("Cancel"), tr("Close without creating an account"));
  buttons->addStretch(1);
  buttons->addWidget(fRegisterBtn);
  buttons->addWidget(fCancelBtn);
  layout->addLayout(buttons);
  connect(fRegisterBtn, &QPushButton::clicked, this, &TRegister::registerClicked);
  connect(fCancelBtn, &QPushButton::clicked, this, &TRegister::reject);
  refreshEnabled();
}

bool TRegister::eventFilter(QObject *rWatched, QEvent *rEvent) {
  if (rEvent->type() == QEvent::KeyRelease)
    refreshEnabled();
  return QDialog::eventFilter(rWatched, rEvent);
}

// The confirmation is not judged here: a form with an empty or different second password still
// offers "Register", and registerClicked reports the mismatch. Text is not trimmed, so a single
// space counts as filled.
void TRegister::refreshEnabled() {
  fRegisterBtn->setEnabled(!fBusy && fTerms->isChecked() && !fEmail->text().isEmpty() &&
                           !fName->text().isEmpty() && !fPassword->text().isEmpty());
}

// fBusy is set first because refreshEnabled reads it: after a failed call "Register" returns only
// if the form is still complete. Cancel is left enabled so that the user can break the call off.
void TRegister::setBusy(bool rBusy) {
  fBusy = rBusy;
  if (rBusy)
    setCursor(Qt::BusyCursor);
  else
    unsetCursor();
  // The casts give the list one element type, which QLineEdit and QCheckBox pointers do not share.
  for (QWidget *widget : {static_cast<QWidget *>(fEmail), static_cast<QWidget *>(fName),
                          static_cast<QWidget *>(fPassword), static_cast<QWidget *>(fConfirm),
                          static_cast<QWidget *>(fTerms)})
    widget->setEnabled(!rBusy);
  refreshEnabled();
}

void TRegister::registerClicked() {
  if (fBusy || !fRegisterBtn->isEnabled())
    return;
  if (fConfirm->text() != fPassword->text()) {
    ui::tDialogServiceC::Ask(
        this, "Please check that both the Password and Confirm Password match - ",
        tMessageButtonsE::eOk, tMessageIconE::eWarning, "Vantorel - Registration Notice");
    return;
  }
  setBusy(true);
  // Copies, captured by value below, so that the name and password stored are exactly those the
  // account was created with.
  const QString name = fName->text(), password = fPassword->text();
  tVnCallC *call = fSignIn.Port().Register(fEmail->text(), name, password, this);
  fCall = call;
  connect(call, &tVnCallC::Failed, this, [this](tVnCallC *rCall) {
    setBusy(false);
    ui::tDialogServiceC::Ask(this, rCall->Message(), tMessageButtonsE::eOk, tMessageIconE::eError,
                             "Registration Error");
  });
  // The form stays busy until the account has been written, and the dialog is accepted only from
  // that callback. The notice is asked for only when the keychain did not take the password, as
  // the && stops before TakeRunOnlyNotice otherwise.
  connect(call, &tVnCallC::Finished, this, [this, name, password] {
    storedaccount::WriteStoredAccount(name, password, this, [this](bool rInKeychain) {
      if (!rInKeychain && passwordstore::TakeRunOnlyNotice())
        ui::tDialogServiceC::Ask(this, passwordstore::RunOnlyText(), tMessageButtonsE::eOk,
                                 tMessageIconE::eWarning, "Vantorel Account Services");
      setBusy(false);
      accept();
    });
  });
}

// Escape, Cancel and the window's close button arrive here through reject, a success through
// accept. fCall is null before the first call and after its object is deleted, hence the test.
void TRegister::done(int rResult) {
  if (fCall)
    fCall->Cancel();
  setBusy(false);
  QDialog::done(rResult);
}

// The sign-in and account creation dialogs, offscreen, typed into with real
// keys, against the real reference service: the enable rules, the outcomes
// of "&Login" with their captions and messages, registration, Cancel, the
// keys Enter and Escape, and the links to the service's pages.

#include "support/Files.h"
#include "support/KeyringSession.h"
#include "support/ServiceProcess.h"
#include "support/TestApp.h"

#include "online/PasswordStore.h"
#include "online/SignIn.h"
#include "online/StoredAccount.h"
#include "online/VnConnectErrors.h"
#include "online/VnConnectPort.h"
#include "project/options/ExRegistry.h"
#include "project/options/Options.h"
#include "ui/DialogService.h"
#include "ui/online/ServiceLink.h"
#include "ui/online/SignInFlow.h"
#include "ui/online/TLogin.h"
#include "ui/online/TRegister.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Runs the dialogs against a live service process and checks what they show, store and report. The
// fixture gives each test its own settings file, points it at the shared service, and replaces
// message boxes with a script that records them and answers at once. Most tests open the dialog
// through signinflow::SignIn, whose callback fills an optional: empty means still running, 0
// success, 2 ended without a sign-in. Answers arrive through the event loop, so a test waits for a
// message, a result or the end of the busy state before it reads anything. Account names are made
// unique because the service keeps running from test to test.
QString Unique(const char *rStem) {
  return rStem + QUuid::createUuid().toString(QUuid::Id128).left(10);
}

// One recorded message. The script fills it by position as text, caption, icon, so the order of
// the fields matters.
struct tShownR {
  QString fText, fCaption;
  tMessageIconE fIcon;
};

// Records the pages the links open instead of starting a browser.
class tUrlRecorder : public QObject {
  Q_OBJECT
public:
  QList<QUrl> fUrls;
public slots:
  // QDesktopServices finds this by the name "open", so it must stay a slot that takes one QUrl.
  void open(const QUrl &rUrl) { fUrls << rUrl; }
};

class LoginDialogsTest : public ::testing::Test {
protected:
  // The settings file is chosen before the service address is written, so that the address lands
  // in this test's file. Passwords kept for the run are dropped first, or one from an earlier test
  // could be read back.
  void SetUp() override {
    ASSERT_TRUE(fBus.IsReady()) << fBus.Error().toStdString();
    passwordstore::ResetRun();
    SetSettingsFile(fDir.filePath("settings.ini"));
    WriteOptionString("ServiceURL", Service().Endpoint());
    // The default answer returns at once, so no message box holds up the test.
    ui::tDialogServiceC::SetScript([this](const ui::tDialogRequestR &rRequest) {
      fShown.append({rRequest.fText, rRequest.fCaption, rRequest.fIcon});
      return ui::tDialogAnswerR{};
    });
  }
  // The script captures this fixture, so it is removed before the fixture goes. The settings path
  // is cleared while the temporary folder still exists.
  void TearDown() override {
    ui::tDialogServiceC::SetScript(nullptr);
    SetSettingsFile({});
  }

  // A local static starts the process at the first call and keeps it for the later tests.
  static tServiceProcessC &Service() {
    static tServiceProcessC service(false);
    return service;
  }

  // Registers through the port instead of the dialog. A new account is pending until the "verify"
  // command is given, so leaving that out yields a pending user.
  static QString NewUser(bool rVerified, const QString &rPassword) {
    const QString name = Unique("d");
    GetVnConnectPort(false, Service().Endpoint())->Register(name + "@example.org", name, rPassword);
    if (rVerified)
      Service().Admin({"verify", name});
    return name;
  }

  // The sign-in sequence hands out no pointer to its dialog, so this looks for a visible top-level
  // widget of the wanted type. It returns null if none appears in time, which callers check before
  // going on.
  template <class tDialogT> static tDialogT *Shown() {
    tDialogT *found = nullptr;
    testapp::WaitUntil([&] {
      for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<tDialogT *>(widget); dialog && dialog->isVisible())
          found = dialog;
      return found != nullptr;
    });
    return found;
  }

  // Text goes in key by key at the cursor and adds to what the field holds, so length limits and
  // enable rules run as they do for a person.
  static void Type(QWidget *rWidget, const QString &rText) {
    rWidget->setFocus();
    QTest::keyClicks(rWidget, rText);
  }

  // Opens the sign-in sequence and waits for its dialog to be ready.
  TLogin *OpenSignIn(std::optional<int> &rResult) {
    // The callback keeps a reference to the caller's optional, so a test has to see the result
    // arrive before that variable goes out of scope.
    signinflow::SignIn(&fWindow, fSignIn, [&rResult](int rDone) { rResult = rDone; });
    TLogin *login = Shown<TLogin>();
    if (login)
      EXPECT_TRUE(testapp::WaitUntil([&] { return !login->IsBusy(); }));
    return login;
  }

  // This bus offers no keychain, so passwords are kept for the run only. As the first member it is
  // built before the sign-in object and destroyed after it.
  tKeyringSessionC fBus{false};
  QTemporaryDir fDir;
  QWidget fWindow;
  tSignInC fSignIn;
  QList<tShownR> fShown;
};

TEST_F(LoginDialogsTest, LoginIsEnabledOnlyWhileBothFieldsHoldText) {
  tSignInC signIn;
  TLogin login(signIn);
  // Even a complete stored sign-in enables nothing while a field is empty.
  login.ShowStored(true, false, "someone", "pw");
  login.show();
  EXPECT_TRUE(login.AutoLoginBox()->isChecked());
  EXPECT_FALSE(login.LoginButton()->isEnabled());
  EXPECT_FALSE(login.AutoLoginBox()->isEnabled());
  Type(login.DisplayNameEdit(), "ann");
  EXPECT_FALSE(login.LoginButton()->isEnabled());
  Type(login.PasswordEdit(), "x");
  EXPECT_TRUE(login.LoginButton()->isEnabled());
  EXPECT_TRUE(login.AutoLoginBox()->isEnabled());
  // One backspace empties the field again, so it held just the "x": ShowStored had ticked the box
  // without filling in "pw".
  QTest::keyClick(login.PasswordEdit(), Qt::Key_Backspace);
  EXPECT_FALSE(login.LoginButton()->isEnabled());
  EXPECT_FALSE(login.AutoLoginBox()->isEnabled());

  // Forty characters at most, the password masked with "*".
  Type(login.DisplayNameEdit(), QString(50, 'n'));
  // "ann" is already there, so 3 + 50 characters were typed and 40 remain.
  EXPECT_EQ(login.DisplayNameEdit()->text().size(), 40);
  EXPECT_EQ(login.PasswordEdit()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(login.PasswordEdit()->maxLength(), 40);
  EXPECT_EQ(login.windowTitle(), "Vantorel");
  EXPECT_FALSE(login.PendingLabel()->isVisible());
}

// The confirmation is left empty throughout, and the button is still enabled: a mismatch is
// reported on the click, not by the enable rule.
TEST_F(LoginDialogsTest, RegisterNeedsTheTermsAndThreeFields) {
  tSignInC signIn;
  TRegister dialog(signIn);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Vantorel");
  EXPECT_FALSE(dialog.RegisterButton()->isEnabled());
  Type(dialog.EmailEdit(), "a@example.org");
  Type(dialog.DisplayNameEdit(), "a");
  Type(dialog.PasswordEdit(), "p");
  EXPECT_FALSE(dialog.RegisterButton()->isEnabled());
  // The click goes 4 pixels from the left edge, where the check mark is drawn, and not into the
  // caption.
  QTest::mouseClick(dialog.TermsBox(), Qt::LeftButton, {},
                    QPoint(4, dialog.TermsBox()->height() / 2));
  EXPECT_TRUE(dialog.TermsBox()->isChecked());
  EXPECT_TRUE(dialog.RegisterButton()->isEnabled());
  QTest::keyClick(dialog.EmailEdit(), Qt::Key_End);
  // The address has 13 characters, so 13 backspaces from its end leave the field empty.
  for (int i = 0; i < 13; ++i)
    QTest::keyClick(dialog.EmailEdit(), Qt::Key_Backspace);
  EXPECT_FALSE(dialog.RegisterButton()->isEnabled());
  for (QLineEdit *edit :
       {dialog.EmailEdit(), dialog.DisplayNameEdit(), dialog.PasswordEdit(), dialog.ConfirmEdit()})
    EXPECT_EQ(edit->maxLength(), 40);
  EXPECT_EQ(dialog.ConfirmEdit()->echoMode(), QLineEdit::Password);
}

TEST_F(LoginDialogsTest, TheOutcomesOfLoginChangeTheDialogAndSayWhy) {
  const QString verified = NewUser(true, "good-1");
  const QString pending = NewUser(false, "good-2");
  struct tCaseR {
    const char *fName;
    QString fUser, fPassword;
    QString fCaption; // of the dialog afterwards; empty: it closed with success
    QString fMessage, fMessageCaption;
    // Also decides which resend link is expected and whether the user name should have been
    // stored.
    bool fPendingShown;
  } cases[] = {
      {"verified", verified, "good-1", {}, {}, {}, false},
      {"pending", pending, "good-2", "Vantorel ::Pending Previous Activation",
       TLogin::PendingText(), "Vantorel Account Services", true},
      {"refused", verified, "wrong", "Vantorel :: Verify Account Information",
       "Please check your DisplayName/Password - Vantorel could not verify the account!\r\nIf you "
       "would like to register as a new user - Please click Register!",
       "Vantorel Account Services", false},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    // A fresh settings file keeps the account stored by one case from filling the next dialog. The
    // service address is kept in that file too and has to be written again.
    SetSettingsFile(fDir.filePath(QString(c.fName) + ".ini"));
    WriteOptionString("ServiceURL", Service().Endpoint());
    fShown.clear();
    std::optional<int> result;
    TLogin *login = OpenSignIn(result);
    ASSERT_NE(login, nullptr);
    Type(login->DisplayNameEdit(), c.fUser);
    Type(login->PasswordEdit(), c.fPassword);
    // The box is disabled until both fields hold text, so it can be ticked only after the typing.
    login->AutoLoginBox()->setFocus();
    QTest::keyClick(login->AutoLoginBox(), Qt::Key_Space);
    // Enter presses the default button, "&Login".
    login->PasswordEdit()->setFocus();
    QTest::keyClick(login->PasswordEdit(), Qt::Key_Return);
    if (c.fCaption.isEmpty()) {
      ASSERT_TRUE(testapp::WaitUntil([&] { return result.has_value(); }));
      EXPECT_EQ(*result, 0);
      // This bus has no keychain: the person is told once that the
      // password is kept for this run only.
      ASSERT_EQ(fShown.size(), 1);
      EXPECT_EQ(fShown[0].fText, "Your password cannot be stored on this computer; you will be "
                                 "asked again next time.");
      EXPECT_EQ(storedaccount::ReadStoredUserName(), c.fUser);
      EXPECT_EQ(storedaccount::ReadLogin(), "Yes");
      // The password can be read back although no keychain holds it, because it is remembered for
      // this run.
      EXPECT_EQ(storedaccount::ReadStoredPasswordWait(), c.fPassword);
      EXPECT_EQ(fSignIn.SignInState(), eVerified);
      // The dialog has closed with success, so the checks below, which use it, do not apply.
      continue;
    }
    ASSERT_TRUE(testapp::WaitUntil([&] { return !fShown.isEmpty(); }));
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(login->windowTitle(), c.fCaption);
    EXPECT_EQ(fShown[0].fText, c.fMessage);
    EXPECT_EQ(fShown[0].fCaption, c.fMessageCaption);
    EXPECT_EQ(fShown[0].fIcon, tMessageIconE::eWarning);
    EXPECT_EQ(login->PendingLabel()->isVisible(), c.fPendingShown);
    EXPECT_EQ(login->ResendEmailLink()->isVisible(), c.fPendingShown);
    // The two resend links take turns: a pending account gets the one for the e-mail, a refused
    // one the other.
    EXPECT_EQ(login->ResendLoginLink()->isVisible(), !c.fPendingShown);
    // Everything is usable again.
    EXPECT_TRUE(login->LoginButton()->isEnabled());
    EXPECT_TRUE(login->DisplayNameEdit()->isEnabled());
    EXPECT_TRUE(login->RegisterButton()->isEnabled());
    // A pending account is stored, without its automatic sign-in.
    EXPECT_EQ(storedaccount::ReadStoredUserName(), c.fPendingShown ? c.fUser : QString());
    // The box was ticked in each case, yet automatic sign-in is stored only after a verified
    // login.
    EXPECT_NE(storedaccount::ReadLogin(), "Yes");
    QTest::keyClick(login, Qt::Key_Escape);
    // The result is awaited before the loop goes round, since the callback writes to a variable of
    // this pass.
    ASSERT_TRUE(testapp::WaitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, 2);
  }
}

TEST_F(LoginDialogsTest, LoginWithoutTheServiceIsALocalConnectionError) {
  // A second process supplies a real address where nothing answers once it is stopped. The shared
  // service stays up for the other tests.
  tServiceProcessC stopped(false);
  WriteOptionString("ServiceURL", stopped.Endpoint());
  stopped.Stop();
  std::optional<int> result;
  TLogin *login = OpenSignIn(result);
  ASSERT_NE(login, nullptr);
  // Opening the dialog may have brought messages of its own; dropping them makes the first entry
  // the one from the click.
  fShown.clear();
  Type(login->DisplayNameEdit(), "x");
  Type(login->PasswordEdit(), "y");
  QTest::mouseClick(login->LoginButton(), Qt::LeftButton);
  ASSERT_TRUE(testapp::WaitUntil([&] { return !fShown.isEmpty(); }));
  EXPECT_EQ(login->windowTitle(), "Vantorel :: Local Connection Error");
  EXPECT_EQ(fShown[0].fCaption, "Vantorel Notification");
  // The message is whatever error the sign-in object holds, so its wording is not fixed here, just
  // that there is one.
  EXPECT_EQ(fShown[0].fText, fSignIn.LastError());
  EXPECT_FALSE(fShown[0].fText.isEmpty());
  EXPECT_TRUE(login->ResendLoginLink()->isVisible());
  login->close();
  ASSERT_TRUE(testapp::WaitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, 2);
}

TEST_F(LoginDialogsTest, RegistrationChecksTheConfirmationExactlyAndEndsSilentlyWhenPending) {
  std::optional<int> result;
  TLogin *login = OpenSignIn(result);
  ASSERT_NE(login, nullptr);
  QTest::mouseClick(login->RegisterButton(), Qt::LeftButton);
  TRegister *dialog = Shown<TRegister>();
  ASSERT_NE(dialog, nullptr);
  const QString name = Unique("r");
  Type(dialog->EmailEdit(), name + "@example.org");
  Type(dialog->DisplayNameEdit(), name);
  Type(dialog->PasswordEdit(), "Secret-9");
  // It differs from the password in the case of one letter, so a comparison that ignores case
  // would let it through.
  Type(dialog->ConfirmEdit(), "secret-9");
  dialog->TermsBox()->setFocus();
  QTest::keyClick(dialog->TermsBox(), Qt::Key_Space);
  ASSERT_TRUE(dialog->RegisterButton()->isEnabled());
  fShown.clear();
  QTest::mouseClick(dialog->RegisterButton(), Qt::LeftButton);
  // Nothing is awaited here: the mismatch has to be found in the dialog itself, during the click.
  ASSERT_EQ(fShown.size(), 1);
  EXPECT_EQ(fShown[0].fText, "Please check that both the Password and Confirm Password match - ");
  EXPECT_EQ(fShown[0].fCaption, "Vantorel - Registration Notice");
  EXPECT_TRUE(dialog->isVisible());
  // The account must not exist yet, so signing in with it has to throw.
  EXPECT_THROW(GetVnConnectPort(false, Service().Endpoint())->Login(name, "Secret-9"),
               EVnConnectFault);

  // Home and Delete turn "secret-9" into "ecret-9", and the typed "S" makes it equal to the
  // password.
  QTest::keyClick(dialog->ConfirmEdit(), Qt::Key_Home);
  QTest::keyClick(dialog->ConfirmEdit(), Qt::Key_Delete);
  QTest::keyClicks(dialog->ConfirmEdit(), "S");
  ASSERT_EQ(dialog->ConfirmEdit()->text(), "Secret-9");
  fShown.clear();
  QTest::mouseClick(dialog->RegisterButton(), Qt::LeftButton);
  ASSERT_TRUE(testapp::WaitUntil([&] { return result.has_value(); }));
  // Created, still pending: the attempt ends without a word (but the one
  // that the password is kept for this run, there being no keychain).
  EXPECT_EQ(*result, 2);
  // The loop accepts an empty list as well; a message with any other text fails.
  for (const tShownR &shown : fShown)
    EXPECT_TRUE(shown.fText.startsWith("Your password cannot be stored"))
        << shown.fText.toStdString();
  EXPECT_EQ(storedaccount::ReadStoredUserName(), name);
  EXPECT_EQ(storedaccount::ReadStoredPasswordWait(), "Secret-9");
  // The call that threw before now succeeds, although the account is still pending.
  EXPECT_NO_THROW(GetVnConnectPort(false, Service().Endpoint())->Login(name, "Secret-9"));
  // The raw bytes of the settings file are searched, so the password would be found under any key.
  EXPECT_FALSE(testfiles::ReadBytes(SettingsFile()).contains("Secret-9"));
}

TEST_F(LoginDialogsTest, ARefusedRegistrationStaysAndCancelSaysRegistrationIsRequired) {
  std::optional<int> result;
  TLogin *login = OpenSignIn(result);
  ASSERT_NE(login, nullptr);
  QTest::mouseClick(login->RegisterButton(), Qt::LeftButton);
  TRegister *dialog = Shown<TRegister>();
  ASSERT_NE(dialog, nullptr);
  // The two passwords agree, so the mismatch notice cannot come first and the refusal is due to
  // this text.
  Type(dialog->EmailEdit(), "not-an-address");
  Type(dialog->DisplayNameEdit(), Unique("q"));
  Type(dialog->PasswordEdit(), "pw");
  Type(dialog->ConfirmEdit(), "pw");
  dialog->TermsBox()->click();
  fShown.clear();
  QTest::mouseClick(dialog->RegisterButton(), Qt::LeftButton);
  ASSERT_TRUE(testapp::WaitUntil([&] { return !fShown.isEmpty(); }));
  EXPECT_EQ(fShown[0].fCaption, "Registration Error");
  EXPECT_EQ(fShown[0].fIcon, tMessageIconE::eError);
  EXPECT_TRUE(dialog->isVisible());
  // The dialog is idle again after the refusal, so the entries can be corrected and sent once
  // more.
  EXPECT_FALSE(dialog->IsBusy());

  fShown.clear();
  QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
  // Cancelling the registration ends the whole sequence with 2 and does not lead back to the
  // sign-in dialog.
  ASSERT_TRUE(testapp::WaitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, 2);
  ASSERT_EQ(fShown.size(), 1);
  EXPECT_EQ(fShown[0].fText,
            "Registration is required to upload videos to Vantorel! - please be sure to register");
  EXPECT_EQ(fShown[0].fCaption, "Registration Required");
}

TEST_F(LoginDialogsTest, ThePendingStoredAccountFillsTheDialogAndLinksOpenTheServicesPages) {
  const QString pending = NewUser(false, "pend-3");
  {
    // The inner block destroys the registry object before the sign-in reads the same key.
    TExRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kAccountKey, true));
    registry.WriteString("UserName", pending);
    registry.WriteString("Login", "Yes");
  }
  passwordstore::WriteWait(pending, "pend-3");
  std::optional<int> result;
  TLogin *login = OpenSignIn(result);
  ASSERT_NE(login, nullptr);
  // No button was pressed, so the stored account was tried while the dialog opened.
  EXPECT_EQ(login->windowTitle(), "Vantorel ::Pending Previous Activation");
  EXPECT_TRUE(login->PendingLabel()->isVisible());
  EXPECT_EQ(login->DisplayNameEdit()->text(), pending);
  EXPECT_EQ(login->PasswordEdit()->text(), "pend-3");
  EXPECT_TRUE(login->AutoLoginBox()->isChecked());
  // Without a keychain the dialog says the password is kept for this run.
  EXPECT_TRUE(passwordstore::RunOnly());
  bool told = false;
  // The notice is found by its text among the labels, and a hidden label does not count.
  for (QLabel *label : login->findChildren<QLabel *>())
    told |= label->isVisible() &&
            label->text() == "Your password cannot be stored on this computer; you will be "
                             "asked again next time.";
  EXPECT_TRUE(told);

  // The handler refers to this object, so it is unset again before the recorder goes out of scope.
  tUrlRecorder recorder;
  // Just "http" is intercepted, which suits the address of the test service; another scheme would
  // go to the real browser.
  QDesktopServices::setUrlHandler("http", &recorder, "open");
  QTest::mouseClick(login->ResendEmailLink(), Qt::LeftButton);
  QTest::mouseClick(login->SupportLink(), Qt::LeftButton);
  QDesktopServices::unsetUrlHandler("http");
  ASSERT_EQ(recorder.fUrls.size(), 2);
  EXPECT_EQ(recorder.fUrls[0].toString(), Service().Base() + "/resend");
  EXPECT_EQ(recorder.fUrls[1].toString(), Service().Base() + "/support");
  // Every control is named for screen readers.
  for (QWidget *widget : login->findChildren<QWidget *>())
    if (qobject_cast<QPushButton *>(widget) || qobject_cast<QLineEdit *>(widget) ||
        qobject_cast<QCheckBox *>(widget))
      EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
  QTest::keyClick(login, Qt::Key_Escape);
  ASSERT_TRUE(testapp::WaitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, 2);
}

TEST_F(LoginDialogsTest, TheCheckBeforeAnUploadAsksOnlyWhenTheSignInIsNotVerifiedAndStored) {
  const QString verified = NewUser(true, "up-1");
  const QString pending = NewUser(false, "up-2");
  // Writes a stored account as an earlier run would have left it. ASSERT_TRUE needs a function
  // without a return value, and its failure leaves the lambda, not the test.
  auto store = [](const QString &rUser, const QString &rPassword, const char *rLogin) {
    TExRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kAccountKey, true));
    registry.WriteString("UserName", rUser);
    registry.WriteString("Login", rLogin);
    passwordstore::WriteWait(rUser, rPassword);
  };
  struct tCaseR {
    const char *fName;
    QString fUser, fPassword;
    const char *fLogin;
    bool fDialog;        // the sign-in dialog is shown
    bool fPendingNotice; // the pending message comes first
  } cases[] = {
      // Signed in at start with a complete stored sign-in: straight on.
      {"verified at start", verified, "up-1", "Yes", false, false},
      // A guest whose stored account is now verified (not for automatic
      // sign-in): still asked, the stored sign-in being incomplete.
      {"guest, verified but no Auto Login", verified, "up-1", "No", true, false},
      {"guest, pending", pending, "up-2", "No", true, true},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    SetSettingsFile(fDir.filePath(QString(c.fName) + ".ini"));
    WriteOptionString("ServiceURL", Service().Endpoint());
    // Clearing comes before storing; the other way round it would drop the password just written.
    passwordstore::ResetRun();
    store(c.fUser, c.fPassword, c.fLogin);
    // Each case has its own sign-in object, so a verified state does not carry over to the guests.
    tSignInC signIn;
    bool connected = false;
    QObject::connect(&signIn, &tSignInC::Connected, [&] { connected = true; });
    signIn.ConnectService();
    // The upload check looks at the state reached at start, so the connection has to be complete
    // first.
    ASSERT_TRUE(testapp::WaitUntil([&] { return connected; }));
    fShown.clear();
    std::optional<bool> success;
    signinflow::EnsureUploadSignIn(&fWindow, signIn, [&](bool rSuccess) { success = rSuccess; });
    if (!c.fDialog) {
      ASSERT_TRUE(testapp::WaitUntil([&] { return success.has_value(); }));
      EXPECT_TRUE(*success);
      EXPECT_TRUE(fShown.isEmpty());
      continue;
    }
    TLogin *login = Shown<TLogin>();
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(testapp::WaitUntil([&] { return !login->IsBusy(); }));
    // The pending notice must be the first message in the pending case and must not be first for
    // the verified guest.
    EXPECT_EQ(!fShown.isEmpty() && fShown[0].fText == TLogin::PendingText(), c.fPendingNotice);
    // The callback must not have run while the dialog still waits for an answer.
    EXPECT_FALSE(success.has_value());
    QTest::keyClick(login, Qt::Key_Escape);
    ASSERT_TRUE(testapp::WaitUntil([&] { return success.has_value(); }));
    EXPECT_FALSE(*success);
    // Lets the closed dialog finish its remaining events while signIn, which it was opened with,
    // still exists.
    testapp::ProcessFor(50);
  }
}

} // namespace

#include "LoginDialogs_test.moc"

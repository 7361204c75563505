// The start-up sign-in and CheckAccount against the real reference service
// on 127.0.0.1: what each stored account leads to, which token is kept,
// what the person is told, and that the stored guest never reaches a
// service. Passwords are kept for the run (a bus without a keychain).

#include "support/KeyringSession.h"
#include "support/LocalHttpServer.h"
#include "support/ServiceProcess.h"
#include "support/TestApp.h"

#include "online/PasswordStore.h"
#include "online/SignIn.h"
#include "online/StoredAccount.h"
#include "online/VnConnectPort.h"
#include "project/options/ExRegistry.h"
#include "project/options/Options.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Id128 gives 32 hex digits without dashes, and ten of them are kept, so "u" becomes a "u"
// followed by ten random digits. The service is shared between tests, so a fixed name could
// already be registered.
QString Unique(const char *rStem) {
  return rStem + QUuid::createUuid().toString(QUuid::Id128).left(10);
}

struct tNoticeR {
  QString fText, fCaption;
};

// The fixture's members are built before SetUp, so the private bus is running before the password
// store is first used. The settings path is global state: SetUp points it into the temporary
// directory, and TearDown resets it before that directory is removed.
class SignInTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A failure here skips the test body, so no test runs without its private bus.
    ASSERT_TRUE(fBus.IsReady()) << fBus.Error().toStdString();
    passwordstore::ResetRun();
    SetSettingsFile(fDir.filePath("settings.ini"));
  }
  void TearDown() override { SetSettingsFile({}); }

  static tServiceProcessC &Service() {
    // Started at the first call and kept until the process ends, so accounts registered by one
    // test are still there for the next. Tests that stop a service start their own.
    static tServiceProcessC service(false);
    return service;
  }

  // A fresh settings file whose service is rEndpoint.
  void FreshSettings(const QString &rName, const QString &rEndpoint) {
    SetSettingsFile(fDir.filePath(rName + ".ini"));
    // Goes into the file chosen just above, so the order of these two calls matters.
    WriteOptionString("ServiceURL", rEndpoint);
  }

  static void WriteAccount(const QString &rUser, const QString &rPassword, const QString &rLogin) {
    TExRegistry registry;
    // A failed ASSERT leaves only this helper; the calling test goes on, with the failure
    // recorded.
    ASSERT_TRUE(registry.OpenKey(kAccountKey, true));
    registry.WriteString("UserName", rUser);
    registry.WriteString("Login", rLogin);
    // The negation is intended: with no keychain on this bus the write must report false, and the
    // password is then held for the run only.
    ASSERT_TRUE(!passwordstore::WriteWait(rUser, rPassword));
  }

  static QString NewUser(bool rVerified, const QString &rPassword) {
    const QString name = Unique("u");
    auto port = GetVnConnectPort(false, Service().Endpoint());
    port->Register(name + "@example.org", name, rPassword);
    // Without this step the account exists and its password is accepted, but it stays pending.
    if (rVerified)
      Service().Admin({"verify", name});
    return name;
  }

  // Runs the start-up sign-in to its end; false when it did not end.
  static bool Connect(tSignInC &rSignIn, QList<tNoticeR> &rNotices, bool &rReconnect) {
    // Both handlers are attached before ConnectService, so a signal sent during that very call is
    // not lost.
    QObject::connect(&rSignIn, &tSignInC::Notice, &rSignIn,
                     [&](const QString &rText, const QString &rCaption, tNoticeIconE) {
                       rNotices.append({rText, rCaption});
                     });
    // A count, not a flag, so that a second Connected signal shows up as a failure.
    int connected = 0;
    QObject::connect(&rSignIn, &tSignInC::Connected, &rSignIn, [&](bool, bool rAgain) {
      ++connected;
      rReconnect = rAgain;
    });
    rSignIn.ConnectService();
    if (!testapp::WaitUntil([&] { return connected > 0; }))
      return false;
    // The event loop runs on for a moment after the first signal, giving a repeated one time to
    // arrive before the count is checked.
    testapp::ProcessFor(20);
    EXPECT_EQ(connected, 1);
    return !rSignIn.IsConnecting();
  }

  tKeyringSessionC fBus{false};
  QTemporaryDir fDir;
};

TEST_F(SignInTest, TheStartUpSignInReachesTheStateItsStoredAccountCallsFor) {
  // Both accounts are registered once and used by several cases; what differs between cases is the
  // stored password and the Login value.
  const QString verified = NewUser(true, "right-1");
  const QString pending = NewUser(false, "right-2");
  struct tCaseR {
    const char *fName;
    std::function<void()> fPrepare;
    tSignInStateE fState;
    QString fNotice; // empty: none
    bool fReconnect = false;
    // Run on the finished sign-in.
    std::function<void(const tSignInC &)> fCheck = {};
  } cases[] = {
      {"first run with an empty key",
       [] {},
       eGuest,
       {},
       false,
       [](const tSignInC &rSignIn) {
         // The start-up sign-in itself has filled the empty key: the guest's name, Login "No" and
         // a Password value that exists but is empty.
         EXPECT_EQ(storedaccount::ReadLogin(), "No");
         EXPECT_EQ(storedaccount::ReadStoredUserName(), "guest");
         TExRegistry registry;
         ASSERT_TRUE(registry.OpenKey(kAccountKey, false));
         ASSERT_TRUE(registry.ValueExists("Password"));
         EXPECT_EQ(registry.ReadString("Password"), "");
         EXPECT_EQ(rSignIn.UserName(), "guest");
         EXPECT_EQ(rSignIn.Password(), "qelmo");
       }},
      {"Login Yes with wrong credentials falls back silently",
       [&] { WriteAccount(verified, "wrong", "Yes"); }, eGuest},
      {"a verified stored account",
       [&] { WriteAccount(verified, "right-1", "Yes"); },
       eVerified,
       {},
       false,
       [&](const tSignInC &rSignIn) {
         EXPECT_EQ(rSignIn.UserName(), verified);
         EXPECT_EQ(rSignIn.Password(), "right-1");
       }},
      {"an accepted account not yet verified keeps its token",
       [&] { WriteAccount(pending, "right-2", "Yes"); },
       eSignedIn,
       {},
       false,
       [&](const tSignInC &rSignIn) {
         // The token is the account's, not the guest's: once the account
         // is confirmed, that very token is verified.
         Service().Admin({"verify", pending});
         EXPECT_TRUE(GetVnConnectPort(false, Service().Endpoint())->IsVerified(rSignIn.auth()));
       }},
      {"yes in small letters is no automatic sign-in",
       [&] { WriteAccount(verified, "right-1", "yes"); }, eGuest},
      {"Login No", [&] { WriteAccount(verified, "right-1", "No"); }, eGuest},
      {"the guest refused is a fault", [] { WriteOptionString("GuestPassword", "not-the-guests"); },
       eNotConnected, tSignInC::CheckLoginText(), false},
  };
  int n = 0;
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    // Files are named case0.ini, case1.ini and so on, so no case sees values written by an earlier
    // one.
    FreshSettings(QString("case%1").arg(n++), Service().Endpoint());
    // Must come before fPrepare, which puts the case's password in the run's store; the other way
    // round it would be wiped.
    passwordstore::ResetRun();
    c.fPrepare();
    tSignInC signIn;
    QList<tNoticeR> notices;
    // Starts as the opposite of what the cases expect, so a false at the end was really delivered
    // by the signal.
    bool reconnect = true;
    ASSERT_TRUE(Connect(signIn, notices, reconnect));
    EXPECT_EQ(signIn.SignInState(), c.fState);
    // The guest gets a token too, so falling back to it still leaves a usable one.
    if (c.fState != eNotConnected)
      EXPECT_FALSE(signIn.auth().isEmpty());
    if (c.fNotice.isEmpty()) {
      EXPECT_TRUE(notices.isEmpty());
    } else {
      ASSERT_EQ(notices.size(), 1);
      EXPECT_EQ(notices[0].fText, c.fNotice);
      EXPECT_EQ(notices[0].fCaption, tSignInC::CheckLoginCaption());
    }
    EXPECT_EQ(reconnect, c.fReconnect);
    if (c.fCheck)
      c.fCheck(signIn);
  }
}

TEST_F(SignInTest, AStoppedServiceLeavesItNotConnectedWithTheConnectionMessage) {
  tServiceProcessC service(false);
  // The endpoint is taken while the service runs; stopping it afterwards leaves an address where
  // it no longer answers.
  FreshSettings("stopped", service.Endpoint());
  service.Stop();
  tSignInC signIn;
  QList<tNoticeR> notices;
  bool reconnect = false;
  ASSERT_TRUE(Connect(signIn, notices, reconnect));
  EXPECT_EQ(signIn.SignInState(), eNotConnected);
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0].fText, tSignInC::NotConnectedText());
  EXPECT_EQ(notices[0].fCaption, "Music Directory not Connected");
  // Asked for when the service is out of reach, unlike the refused guest in the table above, where
  // it stays false.
  EXPECT_TRUE(reconnect);
}

TEST_F(SignInTest, CheckAccountOnTheStoredAccount) {
  const QString verified = NewUser(true, "pw-a");
  const QString pending = NewUser(false, "pw-b");
  // A pending account is reported as such but leaves the state at guest, whereas the start-up
  // sign-in takes the same kind of account to eSignedIn.
  struct tCaseR {
    const char *fName;
    QString fUser, fPassword;
    tAccountCheckE fResult;
    tSignInStateE fState;
  } cases[] = {
      {"verified", verified, "pw-a", eVerifiedAccount, eVerified},
      {"pending", pending, "pw-b", ePending, eGuest},
      {"wrong password", verified, "nope", eRefused, eGuest},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    FreshSettings(c.fName, Service().Endpoint());
    // Login "No" makes Connect settle on the guest, which gives a known token to compare with.
    WriteAccount(c.fUser, c.fPassword, "No");
    tSignInC signIn;
    QList<tNoticeR> notices;
    bool reconnect = false;
    ASSERT_TRUE(Connect(signIn, notices, reconnect));
    const QString guestToken = signIn.auth();
    std::optional<tAccountCheckE> result;
    // With true the stored account is checked and name and password stay empty; with false, as in
    // a later test, they are passed in.
    signIn.CheckAccount(true, {}, {}, &signIn, [&](tAccountCheckE rResult) { result = rResult; });
    ASSERT_TRUE(testapp::WaitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, c.fResult);
    EXPECT_EQ(signIn.SignInState(), c.fState);
    // The token is replaced exactly when the account is verified; pending and refused accounts
    // leave the guest's token in place.
    EXPECT_EQ(signIn.auth() != guestToken, c.fResult == eVerifiedAccount);
    if (c.fResult == eRefused)
      EXPECT_FALSE(signIn.LastError().isEmpty());
  }
}

TEST_F(SignInTest, TheStoredGuestNeverReachesTheServiceAndCountsAsRefused) {
  tLocalHttpServerC server;
  server.Answer(500, "unused");
  // A path of this test's own: tests running beside it may reach a port
  // they used before this server took it, but never this path.
  const QString path = "/soap/guest-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
  FreshSettings("guest", server.Url(path));
  // Login "Yes" and a password are stored, so only the name can be what holds the request back.
  WriteAccount("guest", "ignored", "Yes");
  tSignInC signIn;
  std::optional<tAccountCheckE> result;
  signIn.CheckAccount(true, {}, {}, &signIn, [&](tAccountCheckE rResult) { result = rResult; });
  ASSERT_TRUE(testapp::WaitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, eRefused);
  // The result may come before a stray request does, so the server listens a little longer before
  // its record is searched.
  testapp::ProcessFor(100);
  for (const QByteArray &request : server.fRequests)
    EXPECT_FALSE(request.contains(path.toUtf8())) << request.left(200).toStdString();
}

TEST_F(SignInTest, CheckAccountWithoutAnAnswerIsNotConnectedAndKeepsTheMessage) {
  tServiceProcessC service(false);
  FreshSettings("down", service.Endpoint());
  service.Stop();
  tSignInC signIn;
  std::optional<tAccountCheckE> result;
  signIn.CheckAccount(false, "someone", "pw", &signIn,
                      [&](tAccountCheckE rResult) { result = rResult; });
  ASSERT_TRUE(testapp::WaitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, eNoConnection);
  EXPECT_FALSE(signIn.LastError().isEmpty());
}

TEST_F(SignInTest, OldSettingsMoveIntoTheAccountKeyValueForValue) {
  {
    // The enclosing block matters: QSettings writes its values out when destroyed, so the old key
    // is in the file before the migration reads it.
    QSettings old(SettingsFile(), QSettings::IniFormat);
    old.setValue("Software/TessmaraMusic/Corvesta/UserName", "oldname");
    old.setValue("Software/TessmaraMusic/Corvesta/Login", "No");
    old.setValue("Software/TessmaraMusic/Corvesta/TracksID", QStringList{"12::/a", "13::/b"});
    // A value in a subgroup is not carried over, and one under a sibling key is dropped along with
    // the whole old tree.
    old.setValue("Software/TessmaraMusic/Corvesta/Sub/Deep", "not copied");
    old.setValue("Software/TessmaraMusic/Other/Value", "gone too");
  }
  storedaccount::MigrateOldSettings();
  EXPECT_EQ(storedaccount::ReadStoredUserName(), "oldname");
  EXPECT_EQ(storedaccount::ReadLogin(), "No");
  QSettings store(SettingsFile(), QSettings::IniFormat);
  EXPECT_EQ(store.value("TracksID").toStringList(), (QStringList{"12::/a", "13::/b"}));
  // Checked under both names: the value must be neither flattened to the top level nor moved with
  // its group.
  EXPECT_FALSE(store.contains("Deep"));
  EXPECT_FALSE(store.contains("Sub/Deep"));
  EXPECT_FALSE(store.childGroups().contains("Software"));
  // Once moved, a second run changes nothing.
  WriteOptionString("Marker", "kept");
  // The old tree is gone by now, so this run must leave the moved name and the new marker
  // untouched.
  storedaccount::MigrateOldSettings();
  EXPECT_EQ(storedaccount::ReadStoredUserName(), "oldname");
  EXPECT_EQ(ReadOptionString("Marker"), "kept");
}

} // namespace

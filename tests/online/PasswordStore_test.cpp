// The account's password in a real keychain: gnome-keyring-daemon, unlocked
// in a private D-Bus session. It is stored and read through the program,
// read again by another process (vantorel-cli), and never lands in the
// settings file; without a secret service it is kept for the run only; a
// password an earlier version left in clear moves into the keychain.

#include "support/Files.h"
#include "support/KeyringSession.h"
#include "support/ServiceProcess.h"
#include "support/TestApp.h"

#include "online/PasswordStore.h"
#include "online/StoredAccount.h"
#include "project/options/ExRegistry.h"
#include "project/options/Options.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

class PasswordStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    passwordstore::ResetRun();
    SetSettingsFile(Settings());
  }
  void TearDown() override { SetSettingsFile({}); }

  QString Settings() const { return fDir.filePath("settings.ini"); }

  static bool Store(const QString &rUser, const QString &rPassword) {
    std::optional<bool> inKeychain;
    QObject context;
    storedaccount::WriteStoredAccount(rUser, rPassword, &context,
                                      [&](bool rStored) { inKeychain = rStored; });
    EXPECT_TRUE(testapp::WaitUntil([&] { return inKeychain.has_value(); }));
    return inKeychain.value_or(false);
  }

  static QString StoredPassword() {
    std::optional<QString> password;
    QObject context;
    storedaccount::ReadStoredPassword(&context,
                                      [&](const QString &rPassword) { password = rPassword; });
    EXPECT_TRUE(testapp::WaitUntil([&] { return password.has_value(); }));
    return password.value_or(QString());
  }

  // vantorel-cli online whoami on the same settings and session bus.
  QJsonObject WhoAmI(const QString &rBus) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VANTOREL_SETTINGS", Settings());
    environment.insert("VANTOREL_HOME", fDir.filePath("home"));
    environment.insert("DBUS_SESSION_BUS_ADDRESS", rBus);
    // No service answers here: whoami still says what is stored.
    const tRunR run = RunProgram(
        CliProgram(), {"online", "whoami", "--endpoint", "http://127.0.0.1:1/soap/vnconnect"}, {},
        environment);
    EXPECT_EQ(run.fStatus, 0) << run.fErr.toStdString();
    return QJsonDocument::fromJson(run.fOut).object();
  }

  QTemporaryDir fDir;
};

TEST_F(PasswordStoreTest, ThePasswordLivesInTheKeychainAndNeverInTheSettingsFile) {
  tKeyringSessionC session(true);
  ASSERT_TRUE(session.IsReady()) << session.Error().toStdString();
  const QString secret = "Zq7-secret-word";
  EXPECT_TRUE(Store("ann", secret)) << passwordstore::LastError().toStdString();
  storedaccount::WriteLogin(true);
  EXPECT_FALSE(passwordstore::RunOnly());
  EXPECT_EQ(StoredPassword(), secret);
  EXPECT_TRUE(storedaccount::StoredSignInComplete(secret));

  const QByteArray file = testfiles::ReadBytes(Settings());
  EXPECT_TRUE(file.contains("UserName=ann")) << file.toStdString();
  EXPECT_FALSE(file.contains(secret.toUtf8())) << file.toStdString();

  // Another process finds it there.
  const QJsonObject who = WhoAmI(session.Address());
  EXPECT_EQ(who["user"].toString(), "ann");
  EXPECT_TRUE(who["passwordInKeychain"].toBool());

  // Forgetting erases both.
  std::optional<bool> erased;
  QObject context;
  storedaccount::Forget(&context, [&](bool rErased) { erased = rErased; });
  ASSERT_TRUE(testapp::WaitUntil([&] { return erased.has_value(); }));
  EXPECT_TRUE(*erased);
  EXPECT_TRUE(storedaccount::ReadStoredUserName().isEmpty());
  EXPECT_TRUE(passwordstore::ReadWait("ann").isEmpty());
}

TEST_F(PasswordStoreTest, WithoutASecretServiceThePasswordIsKeptForTheRunOnly) {
  tKeyringSessionC session(false);
  ASSERT_TRUE(session.IsReady()) << session.Error().toStdString();
  const QString secret = "run-only-Word9";
  EXPECT_FALSE(Store("bob", secret));
  EXPECT_TRUE(passwordstore::RunOnly());
  EXPECT_EQ(StoredPassword(), secret);
  EXPECT_FALSE(testfiles::ReadBytes(Settings()).contains(secret.toUtf8()));

  // The next run (another process) has no password.
  const QJsonObject who = WhoAmI(session.Address());
  EXPECT_EQ(who["user"].toString(), "bob");
  EXPECT_FALSE(who["passwordInKeychain"].toBool());
}

TEST_F(PasswordStoreTest, AClearTextPasswordOfAnEarlierVersionMovesIntoTheKeychainOnce) {
  tKeyringSessionC session(true);
  ASSERT_TRUE(session.IsReady()) << session.Error().toStdString();
  {
    // As an earlier version wrote it, under its old key.
    QSettings old(Settings(), QSettings::IniFormat);
    old.setValue("Software/TessmaraMusic/Corvesta/UserName", "cara");
    old.setValue("Software/TessmaraMusic/Corvesta/Password", "old-clear-7");
    old.setValue("Software/TessmaraMusic/Corvesta/Login", "Yes");
  }
  storedaccount::MigrateOldSettings();
  ASSERT_TRUE(testfiles::ReadBytes(Settings()).contains("old-clear-7"));
  EXPECT_EQ(StoredPassword(), "old-clear-7");
  const QByteArray file = testfiles::ReadBytes(Settings());
  EXPECT_FALSE(file.contains("old-clear-7")) << file.toStdString();
  EXPECT_TRUE(file.contains("Password=")) << file.toStdString();
  // From the keychain now, in this run and the next.
  passwordstore::ResetRun();
  EXPECT_EQ(passwordstore::ReadWait("cara"), "old-clear-7");
  EXPECT_EQ(StoredPassword(), "old-clear-7");
  EXPECT_TRUE(WhoAmI(session.Address())["passwordInKeychain"].toBool());
}

} // namespace

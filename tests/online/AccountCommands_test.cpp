// vantorel-cli online whoami and forget, run as a script runs them, on the
// settings and the real keychain (gnome-keyring in a private D-Bus session)
// the editor uses, against the real reference service.

#include "support/KeyringSession.h"
#include "support/ServiceProcess.h"

#include "online/PasswordStore.h"
#include "online/VnConnectPort.h"
#include "project/options/ExRegistry.h"
#include "project/options/Options.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the command line as a child process and checks its JSON against account state the test sets
// up itself. Both processes work on one settings file, one private D-Bus session and one service,
// so what either writes the other can read. The test needs its order: guest first, then a
// registered and verified account, then the erasure.
class AccountCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fBus.IsReady()) << fBus.Error().toStdString();
    SetSettingsFile(Settings());
    WriteOptionString("ServiceURL", fService.Endpoint());
  }
  void TearDown() override { SetSettingsFile({}); }

  QString Settings() const { return fDir.filePath("settings.ini"); }

  // The child inherits this process's environment with three values replaced, so it uses the
  // fixture's settings, home folder and keychain session instead of the user's own.
  tRunR Cli(const QStringList &rArgs) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VANTOREL_SETTINGS", Settings());
    environment.insert("VANTOREL_HOME", fDir.filePath("home"));
    environment.insert("DBUS_SESSION_BUS_ADDRESS", fBus.Address());
    return RunProgram(CliProgram(), QStringList{"online"} + rArgs, {}, environment);
  }

  // A failed run is reported but doesn't end the test. Output that isn't a JSON object gives an
  // empty one, whose values read as "", false and 0.
  QJsonObject Json(const tRunR &rRun) const {
    EXPECT_EQ(rRun.fStatus, 0) << rRun.fErr.toStdString();
    return QJsonDocument::fromJson(rRun.fOut).object();
  }

  tKeyringSessionC fBus{true};
  tServiceProcessC fService{false};
  QTemporaryDir fDir;
};

TEST_F(AccountCommandsTest, WhoAmITellsTheStoredAccountAndForgetErasesIt) {
  // A first run: the defaults are written, and the guest signs in.
  QJsonObject who = Json(Cli({"whoami"}));
  EXPECT_EQ(who["user"].toString(), "guest");
  EXPECT_FALSE(who["autoLogin"].toBool());
  EXPECT_FALSE(who["passwordInKeychain"].toBool());
  EXPECT_EQ(who["state"].toInt(), 1);
  EXPECT_EQ(who["stateName"].toString(), "Guest");

  GetVnConnectPort(false, fService.Endpoint())->Register("vee@example.org", "vee", "pw-v1");
  fService.Admin({"verify", "vee"});
  {
    // The block ends the registry object before the child process reads the same settings.
    TExRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kAccountKey, true));
    registry.WriteString("UserName", "vee");
    registry.WriteString("Login", "Yes");
  }
  ASSERT_TRUE(passwordstore::WriteWait("vee", "pw-v1")) << passwordstore::LastError().toStdString();
  who = Json(Cli({"whoami"}));
  EXPECT_EQ(who["user"].toString(), "vee");
  EXPECT_TRUE(who["autoLogin"].toBool());
  EXPECT_TRUE(who["passwordInKeychain"].toBool());
  EXPECT_EQ(who["state"].toInt(), 4);
  EXPECT_EQ(who["stateName"].toString(), "Verified");
  // The password is not printed.
  EXPECT_FALSE(Cli({"whoami"}).fOut.contains("pw-v1"));

  EXPECT_EQ(Json(Cli({"forget"}))["forgotten"].toString(), "vee");
  // The child did the erasing, so the keychain is asked again from this process after the reset.
  passwordstore::ResetRun();
  EXPECT_TRUE(passwordstore::ReadWait("vee").isEmpty());
  TExRegistry registry;
  // The key itself must still open after forget; only its two values are gone.
  ASSERT_TRUE(registry.OpenKey(kAccountKey, false));
  EXPECT_FALSE(registry.ValueExists("UserName"));
  EXPECT_FALSE(registry.ValueExists("Login"));
  // whoami takes no further argument, and an extra one ends with status 1.
  EXPECT_EQ(Cli({"whoami", "extra"}).fStatus, 1);
}

} // namespace

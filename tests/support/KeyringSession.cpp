/*
 * Starts a bus daemon in a temporary folder, points this process's environment at it and, if
 * asked, starts a keyring daemon on that bus. The constructor works in steps and leaves at the
 * first failure with fError set and fReady still false. The destructor stops whatever runs and
 * puts the old bus address back.
 */
#include "KeyringSession.h"

#include "TestApp.h"

#include <QFile>
#include <QProcessEnvironment>

namespace {
// A session bus that activates nothing: the only services on it are the
// ones a test starts.
const char *const cBusConfig =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Asks the bus itself whether a name is taken; a query that does not finish within 5 s counts as
// no.
bool HasOwner(const QString &rAddress, const QString &rName) {
  QProcess query;
  query.start("dbus-send",
              {"--bus=" + rAddress, "--print-reply", "--dest=org.freedesktop.DBus",
               "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + rName});
  if (!query.waitForFinished(5000))
    return false;
  return query.readAllStandardOutput().contains("boolean true");
}
} // namespace

tKeyringSessionC::tKeyringSessionC(bool rWithKeyring) {
  // Read before the variable is overwritten below; a null value records that it was not set at
  // all.
  fSavedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  const QString config = fDir.filePath("bus.conf");
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) {
    fError = "cannot write the bus configuration";
    return;
  }
  file.write(QString(cBusConfig).arg(fDir.path()).toUtf8());
  file.close();
  // Without forking, the daemon stays the process that fBus can stop, and its address arrives as
  // the first line of standard output.
  fBus.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address=1"});
  if (!fBus.waitForStarted(10000) ||
      !testapp::WaitUntil([this] { return fBus.canReadLine(); }, 10000)) {
    fError = "dbus-daemon did not start: " + QString::fromUtf8(fBus.readAllStandardError());
    return;
  }
  fAddress = QString::fromUtf8(fBus.readLine()).trimmed();
  qputenv("DBUS_SESSION_BUS_ADDRESS", fAddress.toUtf8());
  if (!rWithKeyring) {
    fReady = true;
    return;
  }
  // Only the keyring daemon gets these folders, so it works in the temporary one and leaves the
  // user's own keyrings alone.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DBUS_SESSION_BUS_ADDRESS", fAddress);
  environment.insert("HOME", fDir.path());
  environment.insert("XDG_DATA_HOME", fDir.filePath("data"));
  environment.insert("XDG_CONFIG_HOME", fDir.filePath("config"));
  environment.insert("XDG_RUNTIME_DIR", fDir.path());
  fKeyring.setProcessEnvironment(environment);
  fKeyring.setProcessChannelMode(QProcess::MergedChannels);
  fKeyring.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
  if (!fKeyring.waitForStarted(10000)) {
    fError = "gnome-keyring-daemon did not start";
    return;
  }
  // The login keyring's password: the keyring is made with it and unlocked.
  fKeyring.write("vantorel-test");
  // The daemon reads the password up to the end of its input, so the channel has to be closed.
  fKeyring.closeWriteChannel();
  // A started process has not necessarily claimed its name yet, so readiness waits for the name on
  // the bus.
  fReady =
      testapp::WaitUntil([this] { return HasOwner(fAddress, "org.freedesktop.secrets"); }, 15000);
  if (!fReady)
    fError = "the secret service did not appear: " + QString::fromUtf8(fKeyring.readAll());
}

tKeyringSessionC::~tKeyringSessionC() {
  // The keyring goes first, while the bus it is connected to still runs.
  for (QProcess *process : {&fKeyring, &fBus}) {
    if (process->state() == QProcess::NotRunning)
      continue;
    process->terminate();
    if (!process->waitForFinished(5000)) {
      process->kill();
      process->waitForFinished();
    }
  }
  // Null means unset before, which differs from set but empty.
  if (fSavedAddress.isNull())
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  else
    qputenv("DBUS_SESSION_BUS_ADDRESS", fSavedAddress);
}

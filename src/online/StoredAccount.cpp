/*
 * Keeps the sign-in name, a Yes/No login flag and an emptied password slot in the account key, and
 * hands the real password to passwordstore under the user name. The helpers open the key afresh on
 * each use, so nothing is cached between calls. Functions with a callback queue it on the context
 * object when passwordstore is not needed, so the caller has returned before it runs. The guest's
 * name is answered from the options and does not reach passwordstore.
 */
#include "StoredAccount.h"

#include "PasswordStore.h"
#include "ServiceSettings.h"

#include "project/options/ExRegistry.h"
#include "project/options/Options.h"

#include <QEventLoop>
#include <QSettings>

namespace storedaccount {

namespace {
const QString cUserName = QStringLiteral("UserName");
const QString cPassword = QStringLiteral("Password");
const QString cLogin = QStringLiteral("Login");

bool OpenAccount(TExRegistry &rRegistry) {
  return rRegistry.OpenKey(QString::fromLatin1(kAccountKey), false);
}

// A key that does not open and a missing value both give a null string; a caller that must tell a
// missing "Login" from an empty one uses HasLoginValue().
QString ReadValue(const QString &rName) {
  TExRegistry registry;
  if (!OpenAccount(registry) || !registry.ValueExists(rName))
    return QString();
  return registry.ReadString(rName);
}

// A password in clear that an earlier version wrote, taken out of the file.
QString TakeClearTextPassword() {
  TExRegistry registry;
  if (!OpenAccount(registry) || !registry.ValueExists(cPassword))
    return QString();
  const QString password = registry.ReadString(cPassword);
  // Only a non-empty value is overwritten, so ordinary reads do not write to the key. The value
  // stays present but empty, which WriteFirstRunDefaults() still counts as existing.
  if (!password.isEmpty())
    registry.WriteString(cPassword, QString());
  return password;
}
} // namespace

bool KeyOpens() {
  TExRegistry registry;
  return OpenAccount(registry);
}

QString ReadStoredUserName() {
  return ReadValue(cUserName);
}

QString ReadLogin() {
  return ReadValue(cLogin);
}

bool HasLoginValue() {
  TExRegistry registry;
  return OpenAccount(registry) && registry.ValueExists(cLogin);
}

bool StoredSignInComplete(const QString &rPassword) {
  TExRegistry registry;
  if (!OpenAccount(registry) || !registry.ValueExists(cUserName) || !registry.ValueExists(cLogin))
    return false;
  // The comparison is exact: "yes" or "YES" does not count. The password comes from the caller
  // because the key holds none.
  return !registry.ReadString(cUserName).isEmpty() && !rPassword.isEmpty() &&
         registry.ReadString(cLogin) == QLatin1String("Yes");
}

bool IsGuestAccount(const QString &rUser, const QString &rPassword) {
  return rUser == GuestUser() && rPassword == GuestPassword();
}

void WriteFirstRunDefaults() {
  TExRegistry registry;
  // An existing "Login", whatever its text, marks the key as set up, and a missing name is then
  // left missing.
  if (!OpenAccount(registry) || registry.ValueExists(cLogin))
    return;
  registry.WriteString(cLogin, QStringLiteral("No"));
  if (!registry.ValueExists(cUserName))
    registry.WriteString(cUserName, GuestUser());
  if (!registry.ValueExists(cPassword))
    registry.WriteString(cPassword, QString());
}

void WriteStoredAccount(const QString &rUser, const QString &rPassword, QObject *rContext,
                        std::function<void(bool rInKeychain)> rDone) {
  {
    TExRegistry registry;
    if (OpenAccount(registry)) {
      registry.WriteString(cUserName, rUser);
      registry.WriteString(cPassword, QString());
    }
  }
  // The guest reports true although nothing is written to the keychain, since its password is an
  // option and cannot be lost.
  if (rUser == GuestUser()) {
    if (rDone)
      QMetaObject::invokeMethod(
          rContext, [rDone] { rDone(true); }, Qt::QueuedConnection);
    return;
  }
  passwordstore::Write(rUser, rPassword, rContext, std::move(rDone));
}

void WriteLogin(bool rAutoLogin) {
  TExRegistry registry;
  if (OpenAccount(registry))
    registry.WriteString(cLogin, rAutoLogin ? QStringLiteral("Yes") : QStringLiteral("No"));
}

void ReadStoredPassword(QObject *rContext, std::function<void(const QString &rPassword)> rDone) {
  const QString user = ReadStoredUserName();
  // Taken before the name is examined, so a clear password leaves the key even when the name is
  // empty or the guest's.
  const QString clear = TakeClearTextPassword();
  if (user.isEmpty() || user == GuestUser()) {
    const QString password = user.isEmpty() ? QString() : GuestPassword();
    QMetaObject::invokeMethod(
        rContext, [rDone, password] { rDone(password); }, Qt::QueuedConnection);
    return;
  }
  if (!clear.isEmpty()) {
    // Into the keychain (or this run's memory); the file no longer has it.
    passwordstore::Write(user, clear, rContext, [rDone, clear](bool) { rDone(clear); });
    return;
  }
  passwordstore::Read(user, rContext, std::move(rDone));
}

// Blocks in a nested event loop, so other events of this thread are handled meanwhile. The
// callback has to arrive after exec() has started, because quit() on a loop that is not running
// yet has no effect.
QString ReadStoredPasswordWait() {
  QEventLoop loop;
  QString password;
  ReadStoredPassword(&loop, [&](const QString &rPassword) {
    password = rPassword;
    loop.quit();
  });
  loop.exec();
  return password;
}

void MigrateOldSettings() {
  const QString file = SettingsFile();
#ifdef Q_OS_WIN
  if (file.startsWith(QLatin1String("HKEY_"), Qt::CaseInsensitive)) {
    QSettings user(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat);
    if (!user.childGroups().contains(QStringLiteral("TessmaraMusic")))
      return;
    QSettings old(QStringLiteral("HKEY_CURRENT_USER\\Software\\TessmaraMusic\\Corvesta"),
                  QSettings::NativeFormat);
    QSettings account(file, QSettings::NativeFormat);
    for (const QString &name : old.childKeys())
      account.setValue(name, old.value(name));
    account.sync();
    user.remove(QStringLiteral("TessmaraMusic"));
    return;
  }
#endif
  // Elsewhere the store is one file, and the old key a group of it.
  QSettings store(file, QSettings::IniFormat);
  store.beginGroup(QStringLiteral("Software/TessmaraMusic"));
  const bool exists = store.childGroups().contains(QStringLiteral("Corvesta"));
  store.endGroup();
  if (!exists || !store.isWritable())
    return;
  store.beginGroup(QStringLiteral("Software/TessmaraMusic/Corvesta"));
  // Names and values are collected first because writing has to wait for endGroup(): inside the
  // group, "Login" would be stored back under Software/TessmaraMusic/Corvesta and removed with it
  // below.
  const QStringList names = store.childKeys();
  QList<QVariant> values;
  for (const QString &name : names)
    values << store.value(name);
  store.endGroup();
  for (qsizetype i = 0; i < names.size(); ++i)
    store.setValue(names[i], values[i]);
  store.remove(QStringLiteral("Software/TessmaraMusic"));
  store.sync();
}

void Forget(QObject *rContext, std::function<void(bool rErased)> rDone) {
  // Read before the values are deleted, since the keychain entry is found by this name.
  const QString user = ReadStoredUserName();
  {
    TExRegistry registry;
    if (OpenAccount(registry)) {
      for (const QString &name : {cUserName, cPassword, cLogin})
        if (registry.ValueExists(name))
          registry.DeleteValue(name);
    }
  }
  if (user.isEmpty() || user == GuestUser()) {
    if (rDone)
      QMetaObject::invokeMethod(
          rContext, [rDone] { rDone(true); }, Qt::QueuedConnection);
    return;
  }
  passwordstore::Erase(user, rContext, std::move(rDone));
}

} // namespace storedaccount

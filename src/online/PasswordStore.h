#pragma once
// The account's password in the system's keychain (QtKeychain: the Secret
// Service, the Windows Credential Manager, the macOS keychain), under the
// service name "Vantorel" and the account's user name as key. Where there
// is no keychain the password is kept for this run only, in memory, and
// RunOnly() says so; it is never written anywhere in clear.
//
// Every operation is asynchronous: rDone runs on the calling thread once
// the keychain answered, unless rContext was deleted first. The *Wait forms
// run their own event loop, for the command line only.

#include <QObject>
#include <QString>
#include <functional>

namespace passwordstore {

inline const char *const kService = "Vantorel";

// rPassword empty when none is stored for rUser (or the keychain cannot be
// read and none is kept for the run).
void Read(const QString &rUser, QObject *rContext,
          std::function<void(const QString &rPassword)> rDone);
// rInKeychain false: the keychain refused it and the password is kept for
// the run only.
void Write(const QString &rUser, const QString &rPassword, QObject *rContext,
           std::function<void(bool rInKeychain)> rDone = {});
// Removes it from the keychain and from the run's memory; rErased false
// when the keychain could not be reached.
void Erase(const QString &rUser, QObject *rContext, std::function<void(bool rErased)> rDone = {});

// Why the keychain last refused a password (no secret in it).
QString LastError();

// True once per run, the first time after a password was kept for the run
// only: the person is told then.
bool TakeRunOnlyNotice();
// What they are told.
QString RunOnlyText();

// Whether a password of this run could not go into the keychain.
bool RunOnly();

QString ReadWait(const QString &rUser, bool *rFound = nullptr);
bool WriteWait(const QString &rUser, const QString &rPassword);
bool EraseWait(const QString &rUser);

// Forgets what is kept in memory (a test starting afresh).
void ResetRun();

} // namespace passwordstore

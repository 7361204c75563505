#pragma once
// The stored account in the account key: "UserName" and "Login" ("Yes":
// sign in with it at start-up), and "Password", which holds no secret: the
// password itself is in the keychain (PasswordStore) under the user name.
// A key that cannot be opened reads as empty and is not written, silently.
//
// The shared guest account (the options "GuestUser" and "GuestPassword")
// is stored like any other name, but its password is no secret and stays
// a setting: a stored account whose name is the guest's counts as no
// account.

#include <QObject>
#include <QString>
#include <functional>

namespace storedaccount {

// Whether the account key opens (the store can be written).
bool KeyOpens();
QString ReadStoredUserName();
// "Yes", "No", anything else, or empty when missing.
QString ReadLogin();
bool HasLoginValue();

// The stored sign-in is complete: the key opens, the name and the password
// are non-empty and "Login" is exactly "Yes".
bool StoredSignInComplete(const QString &rPassword);
bool IsGuestAccount(const QString &rUser, const QString &rPassword);

// On a key without "Login": "Login" = "No", and "UserName" = the guest's
// and an empty "Password" where they are missing.
void WriteFirstRunDefaults();
// "UserName" = rUser and "Password" emptied; the password goes to the
// keychain (the guest's stays a setting). rDone(false): it is kept for this
// run only.
void WriteStoredAccount(const QString &rUser, const QString &rPassword, QObject *rContext,
                        std::function<void(bool rInKeychain)> rDone = {});
void WriteLogin(bool rAutoLogin);

// The stored account's password: the guest's setting for the guest's name,
// else the keychain's. A password an earlier version left in clear in
// "Password" is moved into the keychain first and erased from the file.
void ReadStoredPassword(QObject *rContext, std::function<void(const QString &rPassword)> rDone);
QString ReadStoredPasswordWait();

// Moves the values of the settings of the program's earlier name (the key
// "\Software\TessmaraMusic\Corvesta" of the current user) into the account
// key as they are, then deletes "\Software\TessmaraMusic". Nothing happens
// when there is no such key.
void MigrateOldSettings();

// Erases the stored password from the keychain and "UserName", "Password"
// and "Login" from the key; rDone(false) when the keychain could not be
// reached.
void Forget(QObject *rContext, std::function<void(bool rErased)> rDone = {});

} // namespace storedaccount

#pragma once
// A private D-Bus session bus for one test process, with or without a real
// secret service on it (gnome-keyring-daemon, unlocked, its keyrings in a
// fresh folder). The process's DBUS_SESSION_BUS_ADDRESS points at it from
// construction on, so it must be made before the first keychain call of
// the process (ctest runs each case in a process of its own).

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class tKeyringSessionC {
public:
  // rWithKeyring false: a bus on which nothing provides the secret service
  // (no service is activated on demand either).
  explicit tKeyringSessionC(bool rWithKeyring);
  ~tKeyringSessionC();
  tKeyringSessionC(const tKeyringSessionC &) = delete;
  tKeyringSessionC &operator=(const tKeyringSessionC &) = delete;

  QString Address() const { return fAddress; }
  bool IsReady() const { return fReady; }
  QString Error() const { return fError; }

private:
  QTemporaryDir fDir;
  QProcess fBus;
  QProcess fKeyring;
  QString fAddress;
  QByteArray fSavedAddress;
  bool fReady = false;
  QString fError;
};

/*
 * Reads the service address and the guest login from the options, using a built-in default for an
 * empty one.
 */
#include "ServiceSettings.h"

#include "project/options/Options.h"

QUrl ServiceUrl() {
  // Trimmed, so an address of blanks alone counts as empty.
  const QString stored = ReadOptionString("ServiceURL").trimmed();
  return QUrl(stored.isEmpty() ? QString(kDefaultServiceUrl) : stored);
}

QString GuestUser() {
  const QString stored = ReadOptionString("GuestUser");
  return stored.isEmpty() ? QString("guest") : stored;
}

QString GuestPassword() {
  const QString stored = ReadOptionString("GuestPassword");
  return stored.isEmpty() ? QString("qelmo") : stored;
}

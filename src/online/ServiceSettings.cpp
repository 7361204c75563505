/*
 * Reads the service address and the guest account from the options, with built-in defaults for
 * empty ones.
 */
#include "ServiceSettings.h"

#include "project/options/Options.h"

QUrl ServiceUrl() {
  const QString stored = ReadOptionString("ServiceURL").trimmed();
  return QUrl(stored.isEmpty() ? QString(kDefaultServiceUrl) : stored);
}

QUrl ServicePageUrl(const QString &rPath) {
  QUrl page = ServiceUrl();
  page.setPath(rPath);
  // The endpoint's own query and fragment would otherwise carry over into the page's address.
  page.setQuery(QString());
  page.setFragment(QString());
  return page;
}

QString GuestUser() {
  const QString stored = ReadOptionString("GuestUser");
  return stored.isEmpty() ? QString("guest") : stored;
}

QString GuestPassword() {
  const QString stored = ReadOptionString("GuestPassword");
  return stored.isEmpty() ? QString("qelmo") : stored;
}

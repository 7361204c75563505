#pragma once
// Where the service is and the shared guest account, from the options.

#include <QString>
#include <QUrl>

// The option "ServiceURL"; without it the reference service on this machine
// (scripts/service starts it).
inline const char *const kDefaultServiceUrl = "http://127.0.0.1:8642/soap/vnconnect";
QUrl ServiceUrl();
// A page of the service's web site beside its endpoint: rPath ("/support",
// "/resend", "/terms", "/download") on the endpoint's scheme, host and port.
QUrl ServicePageUrl(const QString &rPath);

// The shared account anyone may browse the library with: the options
// "GuestUser" and "GuestPassword", by default the service's "guest" account.
QString GuestUser();
QString GuestPassword();

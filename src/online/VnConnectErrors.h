#pragma once
// The two failures of a service call, kept apart so that a caller can show
// the service's own words for a fault and offer a reconnect for the rest.
// Neither derives from the other.

#include <QString>
#include <stdexcept>

// The service answered with a SOAP fault; what() is its fault string.
class EVnConnectFault : public std::runtime_error {
public:
  EVnConnectFault(const QString &rFaultString, const QString &rFaultCode, const QString &rDetail);
  QString fFaultString;
  QString fFaultCode;
  QString fDetail; // the text of the fault's detail, empty without one
};

// No usable answer: no connection, an HTTP error, a time-out, a reply too
// large, too deep or not a SOAP envelope.
class EVnConnectTransport : public std::runtime_error {
public:
  explicit EVnConnectTransport(const QString &rMessage);
};

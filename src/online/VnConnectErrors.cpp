/*
 * Builds the two exceptions of a service call, converting each QString message to the std::string
 * that what() reports.
 */
#include "VnConnectErrors.h"

EVnConnectFault::EVnConnectFault(const QString &rFaultString, const QString &rFaultCode,
                                 const QString &rDetail)
    : std::runtime_error(rFaultString.toStdString()), fFaultString(rFaultString),
      fFaultCode(rFaultCode), fDetail(rDetail) {}

EVnConnectTransport::EVnConnectTransport(const QString &rMessage)
    : std::runtime_error(rMessage.toStdString()) {}

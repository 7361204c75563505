#pragma once
// Sends a file as the raw body of an HTTP PUT to the address a PostVideo
// answer gave, the way the service takes uploads.

#include "HttpExchange.h"

#include <QString>
#include <QUrl>
#include <functional>

// Throws EVnConnectTransport when the file cannot be read, the address is
// refused, the transfer fails or stalls, or the service answers with
// anything but a 2xx status (its message, when it gives one in plain text,
// is part of the error). rOnProgress hears (sent, total).
void UploadFile(const QUrl &rUrl, const QString &rFile,
                const std::function<void(qint64, qint64)> &rOnProgress = {},
                const tHttpLimitsR &rLimits = {});

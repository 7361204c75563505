#pragma once
// A service address on 127.0.0.1 that takes connections and never answers,
// for the tests of windows that connect to the service by themselves at
// start: their sign-in stays under way, quietly, for the whole test.
// Header-only: only the tests that link Qt Network include it.

#include "project/options/Options.h"

#include <QHostAddress>
#include <QTcpServer>

class tSilentServiceC {
public:
  // Makes it the option "ServiceURL" of the settings in use.
  tSilentServiceC() {
    fServer.listen(QHostAddress::LocalHost, 0);
    WriteOptionString("ServiceURL",
                      QString("http://127.0.0.1:%1/soap/vnconnect").arg(fServer.serverPort()));
  }

private:
  // Connections wait in its backlog; nothing ever reads them.
  QTcpServer fServer;
};

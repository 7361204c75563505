// The asynchronous calls against a plain HTTP server on 127.0.0.1: each
// reports once, a fault apart from a transport failure, a stalled service
// ends with the time-out, and a cancelled call reports nothing and breaks
// its request off.

#include "support/LocalHttpServer.h"
#include "support/TestApp.h"

#include "online/VnConnectCall.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// Its faultstring is the text that the "fault" case expects to get back as the call's message.
const QByteArray cFault =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/">
<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode>
<faultstring>Invalid username or password</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body>
</SOAP-ENV:Envelope>)";

const QByteArray cLoginReply =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"
 xmlns:ns1="urn:VnConnect" xmlns:xsd="http://www.w3.org/2001/XMLSchema"
 xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<SOAP-ENV:Body><ns1:LoginResponse><return xsi:type="xsd:string">tok-42</return>
</ns1:LoginResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>)";

// Counts both outcomes separately, so a call that reports twice, or in both ways, is noticed.
struct tReportR {
  int fFinished = 0, fFailed = 0;
  bool fFault = false;
  QString fMessage, fToken;
};

// The handlers write through a reference, so the report must outlive the call. They read the
// result and message while the signal is being delivered, since the call is deleted after it has
// reported.
void Listen(tVnCallC *rCall, tReportR &rReport) {
  QObject::connect(rCall, &tVnCallC::Finished, [&rReport](tVnCallC *rDone) {
    ++rReport.fFinished;
    rReport.fToken = rDone->Result<QString>();
  });
  QObject::connect(rCall, &tVnCallC::Failed, [&rReport](tVnCallC *rDone) {
    ++rReport.fFailed;
    rReport.fFault = rDone->IsFault();
    rReport.fMessage = rDone->Message();
  });
}

} // namespace

// Each case gets a fresh server and client, makes one Login, and compares the counts, the kind of
// failure and the request that reached the server.
TEST(VnConnectCall, EachOutcomeIsReportedOnceWithItsKind) {
  struct tCaseR {
    const char *fName;
    int fStatus;
    QByteArray fBody;
    bool fSilent;
    int fFinished, fFailed;
    bool fFault;
    QString fMessagePart;
  } cases[] = {
      {"answer", 200, cLoginReply, false, 1, 0, false, {}},
      {"fault", 500, cFault, false, 0, 1, true, "Invalid username or password"},
      {"HTTP error", 404, "not here", false, 0, 1, false, "404"},
      {"not SOAP", 200, "<html/>", false, 0, 1, false, {}},
      {"stalled", 200, {}, true, 0, 1, false, "did not answer"},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    tLocalHttpServerC server;
    if (c.fSilent)
      server.NeverAnswer();
    else
      server.Answer(c.fStatus, c.fBody);
    tVnConnectAsyncC port(nullptr, QUrl(server.Url()));
    tHttpLimitsR limits;
    // Short enough for the stalled case to end by the client's own time-out, well inside the 5
    // seconds that the test waits.
    limits.fTimeoutMs = 400;
    port.SetLimits(limits);
    tReportR report;
    // A QPointer turns null when its object is deleted, which is how the test sees the call go.
    QPointer<tVnCallC> call = port.Login("ann", "pw");
    Listen(call, report);
    ASSERT_TRUE(testapp::WaitUntil([&] { return report.fFinished + report.fFailed > 0; }, 5000));
    // Gives a second report the chance to arrive, and the finished call the time to be deleted.
    testapp::ProcessFor(50);
    EXPECT_EQ(report.fFinished, c.fFinished);
    EXPECT_EQ(report.fFailed, c.fFailed);
    EXPECT_EQ(report.fFault, c.fFault);
    // A case that names no part accepts whatever message came.
    EXPECT_TRUE(report.fMessage.contains(c.fMessagePart)) << report.fMessage.toStdString();
    if (c.fFinished)
      EXPECT_EQ(report.fToken, "tok-42");
    // A call that has reported goes.
    EXPECT_TRUE(call.isNull());
    ASSERT_EQ(server.fRequests.size(), 1);
    EXPECT_TRUE(server.fRequests[0].contains("<user xsi:type=\"xsd:string\">ann</user>"));
  }
}

TEST(VnConnectCall, ACancelledCallReportsNothingAndClosesItsConnection) {
  // Accepts the connection but never answers, so the call is still waiting when it is cancelled.
  QTcpServer listener;
  ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
  tVnConnectAsyncC port(
      nullptr, QUrl(QString("http://127.0.0.1:%1/soap/vnconnect").arg(listener.serverPort())));
  tReportR report;
  QPointer<tVnCallC> call = port.Login("ann", "pw");
  Listen(call, report);
  ASSERT_TRUE(testapp::WaitUntil([&] { return listener.hasPendingConnections(); }, 5000));
  QTcpSocket *socket = listener.nextPendingConnection();
  call->Cancel();
  // The server's end leaves the connected state only when the client closes, which shows that the
  // request was broken off and not just ignored.
  ASSERT_TRUE(
      testapp::WaitUntil([&] { return socket->state() != QAbstractSocket::ConnectedState; }, 5000));
  testapp::ProcessFor(100);
  EXPECT_EQ(report.fFinished + report.fFailed, 0);
  // Delivers pending deferred deletions at once, so the check below does not depend on an event
  // loop getting to them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(call.isNull());
}

TEST(VnConnectCall, ARefusedAddressFailsAfterTheCallerHasListened) {
  // Plain http:// only for this machine: a password never goes out in clear.
  tVnConnectAsyncC port(nullptr, QUrl("http://example.org/soap/vnconnect"));
  tReportR report;
  // The handlers are connected after Login has returned, so a refusal reported inside Login would
  // be lost and the count would stay 0.
  Listen(port.Login("ann", "pw"), report);
  testapp::WaitUntil([&] { return report.fFailed > 0; }, 2000);
  EXPECT_EQ(report.fFailed, 1);
  EXPECT_FALSE(report.fFault);
  EXPECT_TRUE(report.fMessage.contains("https://")) << report.fMessage.toStdString();
}

// The requests of the ten operations as they leave on the wire, compared
// with golden files, and how the client ends a call that gets no usable
// answer. A local HTTP server on 127.0.0.1 records and answers.

#include "support/LocalHttpServer.h"

#include "online/VnConnectErrors.h"
#include "online/VnConnectPort.h"

#include <QFile>
#include <QTcpServer>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString cGolden = VANTOREL_SOURCE_DIR "/tests/online/golden/";

QByteArray Reply(const QByteArray &rOperation, const QByteArray &rResult) {
  return "<?xml version='1.0'?><S:Envelope xmlns:S='http://schemas.xmlsoap.org/soap/envelope/'>"
         "<S:Body><n:" +
         rOperation + "Response xmlns:n='urn:VnConnect'>" + rResult + "</n:" + rOperation +
         "Response></S:Body></S:Envelope>";
}

struct tOperationR {
  const char *fName;
  QByteArray fResult; // what the server answers
  std::function<void(VnConnectPort &)> fCall;
};

PostVideoType Video() {
  PostVideoType video;
  video.title = "Summer & <friends>";
  video.description = "Line one\nline \"two\"";
  video.tags = "beach sun";
  video.categories = {3};
  video.privateFlag = true;
  video.musicId = 42;
  return video;
}

const QByteArray cList = "<return><totalResults>0</totalResults><results/></return>";

const tOperationR cOperations[] = {
    {"Login", "<return>t</return>", [](VnConnectPort &p) { p.Login("guest", "qelmo"); }},
    {"Register", "<return>ok</return>",
     [](VnConnectPort &p) { p.Register("ann@example.org", "Ann Åberg", "pa<ss>"); }},
    {"IsVerified", "<return>true</return>", [](VnConnectPort &p) { p.IsVerified("tok"); }},
    {"MusicList", cList, [](VnConnectPort &p) { p.MusicList("tok", 12, 0, 1000); }},
    {"TemplatesList", cList, [](VnConnectPort &p) { p.TemplatesList("tok", 0, 1000); }},
    {"CategoryList", "<return/>", [](VnConnectPort &p) { p.CategoryList("tok", "music"); }},
    {"PostVideo", "<return><url>u</url><vidid>v</vidid></return>",
     [](VnConnectPort &p) { p.PostVideo("tok", Video(), ""); }},
    {"FinishPostVideo", "<return>true</return>",
     [](VnConnectPort &p) { p.FinishPostVideo("tok", "v-9"); }},
    {"CheckUpdate", "<return><updateAvailable>0</updateAvailable></return>",
     [](VnConnectPort &p) { p.CheckUpdate("vantorel", "0.9.2.0"); }},
    {"RecordMusicStat", "<return>true</return>",
     [](VnConnectPort &p) { p.RecordMusicStat("tok", 42, "dl"); }},
};

// Runs rCall on a fresh client and returns the one request it sent.
QByteArray Sent(tLocalHttpServerC &rServer, const tOperationR &rOperation) {
  rServer.fRequests.clear();
  rOperation.fCall(*GetVnConnectPort(false, rServer.Url()));
  if (rServer.fRequests.size() != 1)
    throw std::runtime_error("not one request");
  return RequestEssentials(rServer.fRequests[0], {"Content-Type", "SOAPAction"});
}

} // namespace

// Set VANTOREL_UPDATE_GOLDEN=1 to write the files after a deliberate change
// of the message form.
TEST(VnConnectRequests, EveryOperationSendsItsGoldenRequest) {
  tLocalHttpServerC server;
  for (const tOperationR &operation : cOperations) {
    SCOPED_TRACE(operation.fName);
    server.Answer(200, Reply(operation.fName, operation.fResult));
    const QByteArray sent = Sent(server, operation);
    QFile golden(cGolden + operation.fName + ".http");
    if (qEnvironmentVariableIsSet("VANTOREL_UPDATE_GOLDEN")) {
      ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
      golden.write(sent);
      continue;
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(sent.toStdString(), golden.readAll().toStdString());
    // The same action header for every operation; a client obtained after
    // any number of calls sends the very same bytes.
    EXPECT_TRUE(sent.contains("\r\nSOAPAction: \"urn:VnConnectAction\"\r\n"));
    EXPECT_EQ(Sent(server, operation), sent);
  }
}

TEST(VnConnectRequests, TheResultIsDecodedFromTheReply) {
  tLocalHttpServerC server;
  server.Answer(200, Reply("PostVideo", "<return><url>http://127.0.0.1/up/1</url>"
                                        "<vidid>v-1</vidid></return>"));
  const PostVideoResultType posted =
      GetVnConnectPort(false, server.Url())->PostVideo("t", Video(), "v-0");
  EXPECT_EQ(posted.url, "http://127.0.0.1/up/1");
  EXPECT_EQ(posted.vidid, "v-1");
  // A replacement names the earlier video.
  EXPECT_TRUE(server.fRequests[0].contains("<vidid xsi:type=\"xsd:string\">v-0</vidid>"));
}

// A fault is the service's answer; everything else that keeps a call from
// a result is a transport failure.
TEST(VnConnectRequests, FaultsAndTransportFailuresAreTold) {
  const QByteArray fault =
      "<?xml version='1.0'?><S:Envelope "
      "xmlns:S='http://schemas.xmlsoap.org/soap/envelope/'><S:Body><S:Fault>"
      "<faultcode>S:Client</faultcode><faultstring>Wrong password</faultstring>"
      "</S:Fault></S:Body></S:Envelope>";
  enum tKindE { eFault, eTransport };
  struct tCaseR {
    const char *fName;
    std::function<void(tLocalHttpServerC &)> fPrepare;
    tKindE fKind;
    const char *fMessagePart;
  } cases[] = {
      {"fault with status 500", [&](tLocalHttpServerC &s) { s.Answer(500, fault); }, eFault,
       "Wrong password"},
      {"fault with status 200", [&](tLocalHttpServerC &s) { s.Answer(200, fault); }, eFault,
       "Wrong password"},
      {"page not found",
       [](tLocalHttpServerC &s) { s.Answer(404, "<html>Not found</html>", "text/html"); },
       eTransport, "HTTP 404"},
      {"server error without a fault",
       [](tLocalHttpServerC &s) { s.Answer(500, "Internal error", "text/plain"); }, eTransport,
       "HTTP 500"},
      {"an envelope with an HTTP error",
       [](tLocalHttpServerC &s) { s.Answer(503, Reply("Login", "<return>t</return>")); },
       eTransport, "HTTP 503"},
      {"not XML", [](tLocalHttpServerC &s) { s.Answer(200, "<html><body>Welcome"); }, eTransport,
       "could not be read"},
      {"too many elements",
       [](tLocalHttpServerC &s) {
         s.Answer(200, Reply("Login", "<return>t</return>" + QByteArray("<x/>").repeated(200000)));
       },
       eTransport, "too large"},
      {"redirect",
       [](tLocalHttpServerC &s) {
         // Followed, it would come back here as a second request.
         s.AnswerRaw("HTTP/1.1 302 Found\r\nLocation: " + s.Url("/elsewhere").toUtf8() +
                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
       },
       eTransport, "HTTP 302"},
      {"connection closed without an answer", [](tLocalHttpServerC &s) { s.AnswerRaw(""); },
       eTransport, ""},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    tLocalHttpServerC server;
    c.fPrepare(server);
    try {
      GetVnConnectPort(false, server.Url())->Login("ann", "secret");
      ADD_FAILURE() << "the call succeeded";
    } catch (const EVnConnectFault &e) {
      EXPECT_EQ(c.fKind, eFault) << e.what();
      EXPECT_STREQ(e.what(), c.fMessagePart);
    } catch (const EVnConnectTransport &e) {
      EXPECT_EQ(c.fKind, eTransport) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.fMessagePart), std::string::npos) << e.what();
    }
    // Qt sends a request once more when the connection closes before any
    // answer; nothing else is repeated, and no redirect is followed.
    if (QByteArray(c.fName) != "connection closed without an answer")
      EXPECT_EQ(server.fRequests.size(), 1);
  }
}

TEST(VnConnectRequests, ACallToNothingFailsInTransport) {
  quint16 port;
  {
    QTcpServer probe; // a port that was free a moment ago, now closed
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    port = probe.serverPort();
  }
  const QString url = QString("http://127.0.0.1:%1/soap/vnconnect").arg(port);
  EXPECT_THROW(GetVnConnectPort(false, url)->CheckUpdate("vantorel", "1"), EVnConnectTransport);
}

// A stalled service ends the call after the time without progress, whether
// it never answers or stops half-way through its answer.
TEST(VnConnectRequests, AStalledServiceTimesOut) {
  const QByteArray partial = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 5000\r\n"
                             "\r\n<?xml version='1.0'?><S:Envelope";
  const std::function<void(tLocalHttpServerC &)> stalls[] = {
      [](tLocalHttpServerC &s) { s.NeverAnswer(); },
      [&](tLocalHttpServerC &s) {
        s.AnswerRaw(partial);
        s.KeepOpen();
      },
  };
  for (const auto &stall : stalls) {
    tLocalHttpServerC server;
    stall(server);
    auto transport = std::make_shared<tVnTransportC>();
    transport->fLimits.fTimeoutMs = 300;
    try {
      GetVnConnectPort(false, server.Url(), transport)->Login("ann", "secret");
      ADD_FAILURE() << "the call returned";
    } catch (const EVnConnectTransport &e) {
      EXPECT_NE(std::string(e.what()).find("did not answer within 0.3 s"), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(server.fRequests.size(), 1); // the request went out whole
  }
}

TEST(VnConnectRequests, AnOversizedReplyIsBrokenOff) {
  tLocalHttpServerC server;
  server.Answer(200, Reply("Login", "<return>" + QByteArray(64 * 1024, 'x') + "</return>"));
  auto transport = std::make_shared<tVnTransportC>();
  transport->fLimits.fMaxReplyBytes = 16 * 1024;
  EXPECT_THROW(GetVnConnectPort(false, server.Url(), transport)->Login("a", "b"),
               EVnConnectTransport);
  // The same reply within the bound is read.
  transport->fLimits.fMaxReplyBytes = 1024 * 1024;
  EXPECT_EQ(GetVnConnectPort(false, server.Url(), transport)->Login("a", "b").size(), 64 * 1024);
}

TEST(VnConnectRequests, PlainHttpOnlyForLoopback) {
  struct tCaseR {
    const char *fUrl;
    bool fAccepted;
  } cases[] = {
      {"http://127.0.0.1:8642/soap/vnconnect", true},
      {"http://127.8.9.10/soap/vnconnect", true},
      {"http://localhost:8642/soap/vnconnect", true},
      {"http://[::1]:8642/soap/vnconnect", true},
      {"https://vn.example.org/soap/vnconnect", true},
      {"http://vn.example.org/soap/vnconnect", false},
      {"http://192.168.1.5/soap/vnconnect", false},
      {"http://localhost.example.org/soap/vnconnect", false},
      {"ftp://127.0.0.1/soap/vnconnect", false},
      {"not an address", false},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fUrl);
    if (c.fAccepted)
      EXPECT_NO_THROW(GetVnConnectPort(false, c.fUrl));
    else
      EXPECT_THROW(GetVnConnectPort(false, c.fUrl), EVnConnectTransport);
  }
}

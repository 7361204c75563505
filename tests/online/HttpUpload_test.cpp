// The upload of a rendered video by HTTP PUT, against a local HTTP server:
// what goes on the wire, and how a refusal or a stall ends it.

#include "support/LocalHttpServer.h"

#include "online/HttpUpload.h"
#include "online/VnConnectErrors.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Throws instead of asserting, because gtest's ASSERT macros work only in functions that return
// void. A short write counts as a failure too.
QString WriteFile(const QTemporaryDir &rDir, const QString &rName, const QByteArray &rBytes) {
  QFile file(rDir.filePath(rName));
  if (!file.open(QIODevice::WriteOnly) || file.write(rBytes) != rBytes.size())
    throw std::runtime_error("cannot write the test file");
  // The QFile is closed as it leaves scope here, so the bytes are on disk before an upload opens
  // the path.
  return file.fileName();
}
} // namespace

TEST(HttpUpload, SendsTheFileAsTheRawBody) {
  QTemporaryDir dir;
  QByteArray bytes(300 * 1024, '\0');
  // i * 7 alone repeats every 256 bytes; i / 251 shifts the pattern, so a block sent twice or out
  // of order shows up. Byte 0 is 0, while byte 256 is 1792 + 1 = 1793, which is 1 as a char.
  for (int i = 0; i < bytes.size(); ++i)
    bytes[i] = char(i * 7 + i / 251);
  const QString file = WriteFile(dir, "upload.wmv", bytes);
  tLocalHttpServerC server;
  server.Answer(201, "", "text/plain");
  qint64 sent = 0, total = 0;
  UploadFile(QUrl(server.Url("/upload/abc")), file, [&](qint64 rSent, qint64 rTotal) {
    sent = rSent;
    total = rTotal;
  });
  ASSERT_EQ(server.fRequests.size(), 1);
  // The two named headers are compared exactly; 307200 is 300 * 1024.
  const QByteArray request =
      RequestEssentials(server.fRequests[0], {"Content-Type", "Content-Length"});
  EXPECT_TRUE(request.startsWith("PUT /upload/abc HTTP/1.1\r\nContent-Type: video/x-ms-asf\r\n"
                                 "Content-Length: 307200\r\n\r\n"))
      << request.left(200).constData();
  // The body must begin right after the blank line and end the request, which rules out a
  // multipart wrapping.
  EXPECT_TRUE(request.endsWith("\r\n\r\n" + bytes));
  // The callback overwrites both values, so these are the figures of its last call.
  EXPECT_EQ(sent, bytes.size());
  EXPECT_EQ(total, bytes.size());
}

TEST(HttpUpload, RefusalsAndStallsAreTransportFailures) {
  QTemporaryDir dir;
  const QString file = WriteFile(dir, "upload.mp4", "....ftypisom");
  struct tCaseR {
    const char *fName;
    std::function<void(tLocalHttpServerC &)> fPrepare;
    const char *fMessagePart;
  } cases[] = {
      {"refused with a reason",
       [](tLocalHttpServerC &s) {
         s.Answer(413, "The video is larger than 10 bytes", "text/plain");
       },
       "HTTP 413 Status: The video is larger than 10 bytes"},
      {"refused with a page",
       [](tLocalHttpServerC &s) {
         s.Answer(404, "<html><body>Not found</body></html>", "text/html");
       },
       "HTTP 404 Status"},
      {"never answers", [](tLocalHttpServerC &s) { s.NeverAnswer(); }, "did not answer within"},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    tLocalHttpServerC server;
    c.fPrepare(server);
    tHttpLimitsR limits;
    // Keeps the case without an answer down to a fraction of a second.
    limits.fTimeoutMs = 300;
    try {
      UploadFile(QUrl(server.Url("/upload/abc")), file, {}, limits);
      ADD_FAILURE() << "the upload succeeded";
    } catch (const EVnConnectTransport &e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.fMessagePart), std::string::npos) << message;
      // A plain text reason is quoted in the message, an HTML page is not.
      EXPECT_EQ(message.find("<html>"), std::string::npos) << message;
    }
  }
  // Nothing is sent for a file that cannot be read or to a remote plain
  // http:// address.
  EXPECT_THROW(UploadFile(QUrl("http://127.0.0.1:1/upload/x"), dir.filePath("missing.wmv")),
               EVnConnectTransport);
  // This file is readable, so only the address can be the cause.
  EXPECT_THROW(UploadFile(QUrl("http://upload.example.org/x"), file), EVnConnectTransport);
}

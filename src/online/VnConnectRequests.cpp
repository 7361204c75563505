/*
 * Builds one request per port operation and turns the HTTP answer back into a result. An operation
 * function writes its arguments into an envelope, then pairs the finished bytes with the decoder
 * for that reply and the operation's name. SoapHttpRequest makes the headers for that name, and
 * ReadSoapAnswer parses the answer into the reply that fDecode then reads. The functions share no
 * state, so requests can be built in any order.
 */
#include "VnConnectRequests.h"

#include "SoapWriter.h"
#include "VnConnectCodec.h"
#include "VnConnectErrors.h"
#include "VnConnectPort.h"

namespace {
// Finishes the envelope, so the arguments have to be written before this call. The decoder's own
// return type disappears into std::any: whoever runs fDecode must cast back to exactly that type,
// or std::any_cast throws.
template <class tDecodeF> tVnRequestR Request(tSoapWriterC &rWriter, tDecodeF rDecode) {
  tVnRequestR request;
  request.fEnvelope = rWriter.Finish();
  request.fDecode = [rDecode](const tSoapReplyC &rReply) -> std::any {
    return rDecode(rReply, rReply.Result());
  };
  return request;
}

// Works on its own copy, so the temporary from Request can be passed straight in. The name must
// equal the one given to the writer, since it ends up in the SOAPAction header.
tVnRequestR Named(tVnRequestR rRequest, const QString &rOperation) {
  rRequest.fOperation = rOperation;
  return rRequest;
}
} // namespace

namespace vnrequest {

tVnRequestR Login(const QString &rUser, const QString &rPassword) {
  tSoapWriterC writer("Login");
  writer.String("user", rUser);
  writer.String("password", rPassword);
  return Named(Request(writer, DecodeString), "Login");
}

tVnRequestR Register(const QString &rEmail, const QString &rDisplayName, const QString &rPassword) {
  tSoapWriterC writer("Register");
  writer.String("email", rEmail);
  writer.String("displayname", rDisplayName);
  writer.String("password", rPassword);
  return Named(Request(writer, DecodeString), "Register");
}

tVnRequestR IsVerified(const QString &rAuth) {
  tSoapWriterC writer("IsVerified");
  writer.String("auth", rAuth);
  return Named(Request(writer, DecodeBool), "IsVerified");
}

// The paging numbers go out as given; no range is checked here.
tVnRequestR MusicList(const QString &rAuth, int rSearchCategory, int rStartIndex, int rMaxResults) {
  tSoapWriterC writer("MusicList");
  writer.String("auth", rAuth);
  writer.Int("searchCategory", rSearchCategory);
  writer.Int("startIndex", rStartIndex);
  writer.Int("maxResults", rMaxResults);
  return Named(Request(writer, DecodeListMusicResult), "MusicList");
}

tVnRequestR TemplatesList(const QString &rAuth, int rStartIndex, int rMaxResults) {
  tSoapWriterC writer("TemplatesList");
  writer.String("auth", rAuth);
  writer.Int("startIndex", rStartIndex);
  writer.Int("maxResults", rMaxResults);
  return Named(Request(writer, DecodeListTemplatesResult), "TemplatesList");
}

tVnRequestR CategoryList(const QString &rAuth, const QString &rContentType) {
  tSoapWriterC writer("CategoryList");
  writer.String("auth", rAuth);
  writer.String("contentType", rContentType);
  return Named(Request(writer, DecodeCategoryMapArray), "CategoryList");
}

tVnRequestR PostVideo(const QString &rAuth, const PostVideoType &rVideo, const QString &rVidId) {
  tSoapWriterC writer("PostVideo");
  writer.String("auth", rAuth);
  // The video becomes a nested "video" element between the two plain arguments.
  EncodePostVideo(writer, "video", rVideo);
  writer.String("vidid", rVidId);
  return Named(Request(writer, DecodePostVideoResult), "PostVideo");
}

tVnRequestR FinishPostVideo(const QString &rAuth, const QString &rVidId) {
  tSoapWriterC writer("FinishPostVideo");
  writer.String("auth", rAuth);
  writer.String("vidid", rVidId);
  return Named(Request(writer, DecodeBool), "FinishPostVideo");
}

tVnRequestR CheckUpdate(const QString &rProductName, const QString &rVersion) {
  tSoapWriterC writer("CheckUpdate");
  writer.String("productName", rProductName);
  writer.String("version", rVersion);
  return Named(Request(writer, DecodeVersion), "CheckUpdate");
}

tVnRequestR RecordMusicStat(const QString &rAuth, int rMusicId, const QString &rStatType) {
  tSoapWriterC writer("RecordMusicStat");
  writer.String("auth", rAuth);
  writer.Int("musicId", rMusicId);
  writer.String("statType", rStatType);
  return Named(Request(writer, DecodeBool), "RecordMusicStat");
}

} // namespace vnrequest

QNetworkRequest SoapHttpRequest(const QUrl &rEndpoint, const QString &rOperation) {
  QNetworkRequest http(rEndpoint);
  http.setHeader(QNetworkRequest::ContentTypeHeader, "text/xml; charset=utf-8");
  // For "Login" the placeholder in the action template becomes "Login".
  const QString action = QString(kVnConnectAction).replace("%operationName%", rOperation);
  // SOAP 1.1 wants the action as a quoted string, so the quotes belong to the header's value.
  http.setRawHeader("SOAPAction", '"' + action.toUtf8() + '"');
  return http;
}

std::unique_ptr<tSoapReplyC> ReadSoapAnswer(const QUrl &rEndpoint, const tHttpAnswerR &rAnswer) {
  // A fault comes with status 500 (some servers send 200 or a 4xx); any
  // other answer that is not a 200 is an HTTP error, whatever its body.
  const QString status = QString("%1 answered HTTP %2 %3")
                             .arg(rEndpoint.toDisplayString())
                             .arg(rAnswer.fStatus)
                             .arg(rAnswer.fReason);
  std::unique_ptr<tSoapReplyC> reply;
  try {
    // The body is parsed before the status is judged, because a fault under status 500 still has
    // to be read.
    reply = std::make_unique<tSoapReplyC>(rAnswer.fBody);
  } catch (const EVnConnectTransport &) {
    // For a 404 with an HTML page the status says more than the parse error, so it replaces it;
    // under a 200 the parser's own error goes on. Trimming drops the space left by an empty reason
    // phrase.
    if (rAnswer.fStatus != 200)
      throw EVnConnectTransport(status.trimmed());
    throw;
  }
  // Must come before the status test, or a fault sent with 500 would be reported as a mere HTTP
  // error.
  reply->ThrowIfFault();
  // A readable reply without a fault is still refused under any other status, 202 for example.
  if (rAnswer.fStatus != 200)
    throw EVnConnectTransport(status.trimmed());
  return reply;
}

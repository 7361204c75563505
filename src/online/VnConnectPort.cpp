/*
 * Implements the service port over HTTP and creates the client for it. Each operation writes its
 * parameters into a SOAP request, sends it through one shared call routine and decodes the reply's
 * result into a value. That routine alone decides between a fault, a transport error and a usable
 * reply. The factory settles the address first, either directly or by reading it from a WSDL
 * document, and checks it before a client exists.
 */
#include "VnConnectPort.h"

#include "ServiceSettings.h"
#include "SoapReply.h"
#include "SoapWriter.h"
#include "VnConnectCodec.h"
#include "VnConnectErrors.h"

#include <QXmlStreamReader>

namespace {

// Holds just the address and the shared transport, with no session state: the token from Login is
// not remembered, so callers pass it to each operation that takes one.
class tVnConnectClientC final : public VnConnectPort {
public:
  tVnConnectClientC(const QUrl &rEndpoint, std::shared_ptr<tVnTransportC> rTransport)
      : fEndpoint(rEndpoint), fTransport(std::move(rTransport)) {}

  QString Login(const QString &rUser, const QString &rPassword) override {
    tSoapWriterC request("Login");
    request.String("user", rUser);
    request.String("password", rPassword);
    // The reply must stay in this local while it is decoded, because Result() points into it; the
    // same holds for the other operations.
    const auto reply = call("Login", request);
    return DecodeString(*reply, reply->Result());
  }

  QString Register(const QString &rEmail, const QString &rDisplayName,
                   const QString &rPassword) override {
    tSoapWriterC request("Register");
    request.String("email", rEmail);
    request.String("displayname", rDisplayName);
    request.String("password", rPassword);
    const auto reply = call("Register", request);
    return DecodeString(*reply, reply->Result());
  }

  bool IsVerified(const QString &rAuth) override {
    tSoapWriterC request("IsVerified");
    request.String("auth", rAuth);
    const auto reply = call("IsVerified", request);
    // A result that is missing or nil reads as false, not as an error.
    return DecodeBool(*reply, reply->Result());
  }

  ListMusicResultType MusicList(const QString &rAuth, int rSearchCategory, int rStartIndex,
                                int rMaxResults) override {
    tSoapWriterC request("MusicList");
    request.String("auth", rAuth);
    request.Int("searchCategory", rSearchCategory);
    // The paging values go out unchanged; which entries came back is told by the indexes in the
    // decoded list.
    request.Int("startIndex", rStartIndex);
    request.Int("maxResults", rMaxResults);
    const auto reply = call("MusicList", request);
    return DecodeListMusicResult(*reply, reply->Result());
  }

  ListTemplatesResultType TemplatesList(const QString &rAuth, int rStartIndex,
                                        int rMaxResults) override {
    tSoapWriterC request("TemplatesList");
    request.String("auth", rAuth);
    request.Int("startIndex", rStartIndex);
    request.Int("maxResults", rMaxResults);
    const auto reply = call("TemplatesList", request);
    return DecodeListTemplatesResult(*reply, reply->Result());
  }

  CategoryMapArrayType CategoryList(const QString &rAuth, const QString &rContentType) override {
    tSoapWriterC request("CategoryList");
    request.String("auth", rAuth);
    request.String("contentType", rContentType);
    const auto reply = call("CategoryList", request);
    return DecodeCategoryMapArray(*reply, reply->Result());
  }

  PostVideoResultType PostVideo(const QString &rAuth, const PostVideoType &rVideo,
                                const QString &rVidId) override {
    tSoapWriterC request("PostVideo");
    request.String("auth", rAuth);
    // The video is a nested structure that EncodePostVideo opens and closes itself, so vidid lands
    // beside it as a parameter of the operation and not inside it.
    EncodePostVideo(request, "video", rVideo);
    request.String("vidid", rVidId);
    const auto reply = call("PostVideo", request);
    return DecodePostVideoResult(*reply, reply->Result());
  }

  bool FinishPostVideo(const QString &rAuth, const QString &rVidId) override {
    tSoapWriterC request("FinishPostVideo");
    request.String("auth", rAuth);
    request.String("vidid", rVidId);
    const auto reply = call("FinishPostVideo", request);
    return DecodeBool(*reply, reply->Result());
  }

  // Takes no token, so it can be called before Login.
  VersionType CheckUpdate(const QString &rProductName, const QString &rVersion) override {
    tSoapWriterC request("CheckUpdate");
    request.String("productName", rProductName);
    request.String("version", rVersion);
    const auto reply = call("CheckUpdate", request);
    return DecodeVersion(*reply, reply->Result());
  }

  bool RecordMusicStat(const QString &rAuth, int rMusicId, const QString &rStatType) override {
    tSoapWriterC request("RecordMusicStat");
    request.String("auth", rAuth);
    request.Int("musicId", rMusicId);
    request.String("statType", rStatType);
    const auto reply = call("RecordMusicStat", request);
    return DecodeBool(*reply, reply->Result());
  }

private:
  // Sends one request and returns a reply that is free of faults and came with status 200; every
  // other outcome is thrown. It finishes the writer, so a request object serves for one call.
  std::unique_ptr<tSoapReplyC> call(const QString &rOperation, tSoapWriterC &rRequest) {
    QNetworkRequest http(fEndpoint);
    http.setHeader(QNetworkRequest::ContentTypeHeader, "text/xml; charset=utf-8");
    // The constant holds no placeholder at present, so the replacement changes nothing and each
    // operation sends the same quoted "urn:VnConnectAction".
    const QString action = QString(kVnConnectAction).replace("%operationName%", rOperation);
    http.setRawHeader("SOAPAction", '"' + action.toUtf8() + '"');
    tHttpExchangeC exchange(fTransport->fLimits);
    const tHttpAnswerR answer = exchange.Post(http, rRequest.Finish());

    // A fault comes with status 500 (some servers send 200 or a 4xx); any
    // other answer that is not a 200 is an HTTP error, whatever its body.
    const QString status = QString("%1 answered HTTP %2 %3")
                               .arg(fEndpoint.toDisplayString())
                               .arg(answer.fStatus)
                               .arg(answer.fReason);
    std::unique_ptr<tSoapReplyC> reply;
    try {
      reply = std::make_unique<tSoapReplyC>(answer.fBody);
    } catch (const EVnConnectTransport &) {
      // A body that cannot be read as SOAP, such as a web server's HTML error page with a 502, is
      // reported by its HTTP status, which says more than the parse error. With status 200 the
      // parse error is all there is and is passed on.
      if (answer.fStatus != 200)
        throw EVnConnectTransport(status.trimmed());
      throw;
    }
    // The fault test must precede the status test: a fault usually arrives with status 500 and
    // would otherwise be reported as a plain HTTP error, losing the service's own words.
    reply->ThrowIfFault();
    // Reached with a readable envelope without a fault; a 404 carrying one is still refused.
    if (answer.fStatus != 200)
      throw EVnConnectTransport(status.trimmed());
    return reply;
  }

  QUrl fEndpoint;
  std::shared_ptr<tVnTransportC> fTransport;
};

// The address the WSDL document gives the port VnConnectPort of the
// service VnConnectService; empty when it names none.
QString PortAddress(const QByteArray &rWsdl) {
  QXmlStreamReader xml(rWsdl);
  // The flags track whether the reader is inside the wanted service and port, so an address
  // belonging to another port is passed over.
  bool inService = false, inPort = false;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    // A document type declaration ends the search at once, and the caller then reports the
    // document as naming no port.
    if (token == QXmlStreamReader::DTD)
      return {};
    // name() is the local name without its prefix, so "soap:address" and "wsdl:address" both match
    // "address".
    const QStringView name = xml.name();
    if (token == QXmlStreamReader::EndElement) {
      if (name == u"port")
        inPort = false;
      else if (name == u"service")
        inService = false;
    } else if (token == QXmlStreamReader::StartElement) {
      const QStringView nameAttribute = xml.attributes().value("name");
      if (name == u"service")
        inService = nameAttribute == u"VnConnectService";
      else if (name == u"port")
        inPort = inService && nameAttribute == u"VnConnectPort";
      else if (name == u"address" && inPort)
        return xml.attributes().value("location").toString();
    }
  }
  // Malformed XML ends up here too, since atEnd() turns true on a parse error; an address found
  // before the error has already been returned.
  return {};
}

} // namespace

std::shared_ptr<VnConnectPort> GetVnConnectPort(bool rUseWSDL, const QString &rAddress,
                                                std::shared_ptr<tVnTransportC> rTransport) {
  if (!rTransport)
    rTransport = std::make_shared<tVnTransportC>();
  QUrl address = rAddress.isEmpty() ? ServiceUrl() : QUrl(rAddress);
  if (rUseWSDL) {
    // A caller's own address is taken as that of the WSDL document itself; only the default
    // endpoint gets the "wsdl" query, which replaces any query it had.
    QUrl wsdl = address;
    if (rAddress.isEmpty())
      wsdl.setQuery("wsdl");
    tHttpExchangeC exchange(rTransport->fLimits);
    const tHttpAnswerR answer = exchange.Get(QNetworkRequest(wsdl));
    if (answer.fStatus != 200)
      throw EVnConnectTransport(QString("%1 answered HTTP %2 %3")
                                    .arg(wsdl.toDisplayString())
                                    .arg(answer.fStatus)
                                    .arg(answer.fReason));
    const QString location = PortAddress(answer.fBody);
    if (location.isEmpty())
      throw EVnConnectTransport(QString("the WSDL document %1 names no port VnConnectPort of the "
                                        "service VnConnectService")
                                    .arg(wsdl.toDisplayString()));
    // A relative location is completed from the WSDL's address: "/soap" keeps its scheme and host,
    // while an absolute one replaces it entirely.
    address = wsdl.resolved(QUrl(location));
  }
  // Checked last so that the test covers the final address, whether it came from the settings, the
  // caller or the WSDL document.
  tHttpExchangeC::CheckAddress(address);
  // The transport is moved away here, so it must not be used after this line.
  return std::make_shared<tVnConnectClientC>(address, std::move(rTransport));
}

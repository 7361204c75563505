/*
 * Gives a blocking client in which each operation builds a request, posts it and returns the
 * decoded answer, with failures passing to the caller as exceptions. GetVnConnectPort settles the
 * address first, taking it directly or fetching a WSDL document and searching it with PortAddress,
 * and checks it before the client is made. Requests and answers go through the same builders and
 * ReadSoapAnswer as the asynchronous calls.
 */
#include "VnConnectPort.h"

#include "ServiceSettings.h"
#include "SoapReply.h"
#include "SoapWriter.h"
#include "VnConnectCodec.h"
#include "VnConnectErrors.h"
#include "VnConnectRequests.h"

#include <QXmlStreamReader>

namespace {

// The endpoint is fixed at construction, but the limits are read from the shared transport at each
// call, so a caller that keeps the transport can change them in between.
class tVnConnectClientC final : public VnConnectPort {
public:
  tVnConnectClientC(const QUrl &rEndpoint, std::shared_ptr<tVnTransportC> rTransport)
      : fEndpoint(rEndpoint), fTransport(std::move(rTransport)) {}

  QString Login(const QString &rUser, const QString &rPassword) override {
    return call<QString>(vnrequest::Login(rUser, rPassword));
  }

  QString Register(const QString &rEmail, const QString &rDisplayName,
                   const QString &rPassword) override {
    return call<QString>(vnrequest::Register(rEmail, rDisplayName, rPassword));
  }

  bool IsVerified(const QString &rAuth) override {
    return call<bool>(vnrequest::IsVerified(rAuth));
  }

  ListMusicResultType MusicList(const QString &rAuth, int rSearchCategory, int rStartIndex,
                                int rMaxResults) override {
    return call<ListMusicResultType>(
        vnrequest::MusicList(rAuth, rSearchCategory, rStartIndex, rMaxResults));
  }

  ListTemplatesResultType TemplatesList(const QString &rAuth, int rStartIndex,
                                        int rMaxResults) override {
    return call<ListTemplatesResultType>(vnrequest::TemplatesList(rAuth, rStartIndex, rMaxResults));
  }

  CategoryMapArrayType CategoryList(const QString &rAuth, const QString &rContentType) override {
    return call<CategoryMapArrayType>(vnrequest::CategoryList(rAuth, rContentType));
  }

  PostVideoResultType PostVideo(const QString &rAuth, const PostVideoType &rVideo,
                                const QString &rVidId) override {
    return call<PostVideoResultType>(vnrequest::PostVideo(rAuth, rVideo, rVidId));
  }

  bool FinishPostVideo(const QString &rAuth, const QString &rVidId) override {
    return call<bool>(vnrequest::FinishPostVideo(rAuth, rVidId));
  }

  VersionType CheckUpdate(const QString &rProductName, const QString &rVersion) override {
    return call<VersionType>(vnrequest::CheckUpdate(rProductName, rVersion));
  }

  bool RecordMusicStat(const QString &rAuth, int rMusicId, const QString &rStatType) override {
    return call<bool>(vnrequest::RecordMusicStat(rAuth, rMusicId, rStatType));
  }

private:
  // tResultT must be exactly the type the request's decoder stores, QString for Login for example;
  // a mismatch still compiles and throws from std::any_cast at run time. The reply lives until the
  // decoder has run, because decoders work on pointers into it.
  template <class tResultT> tResultT call(const tVnRequestR &rRequest) {
    tHttpExchangeC exchange(fTransport->fLimits);
    const tHttpAnswerR answer =
        exchange.Post(SoapHttpRequest(fEndpoint, rRequest.fOperation), rRequest.fEnvelope);
    const std::unique_ptr<tSoapReplyC> reply = ReadSoapAnswer(fEndpoint, answer);
    return std::any_cast<tResultT>(rRequest.fDecode(*reply));
  }

  QUrl fEndpoint;
  std::shared_ptr<tVnTransportC> fTransport;
};

// The address the WSDL document gives the port VnConnectPort of the
// service VnConnectService; empty when it names none.
QString PortAddress(const QByteArray &rWsdl) {
  QXmlStreamReader xml(rWsdl);
  bool inService = false, inPort = false;
  // A malformed document ends the loop too, and the result is empty unless the address came before
  // the error.
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    // A document type declaration ends the search with no address, so no entities it declares come
    // into play.
    if (token == QXmlStreamReader::DTD)
      return {};
    const QStringView name = xml.name();
    if (token == QXmlStreamReader::EndElement) {
      if (name == u"port")
        inPort = false;
      else if (name == u"service")
        inService = false;
    } else if (token == QXmlStreamReader::StartElement) {
      // Elements match by local name, so soap:address is found as "address". A port counts only
      // inside the right service: a VnConnectPort under another service leaves inPort false, and
      // its address is passed over. The first match wins.
      const QStringView nameAttribute = xml.attributes().value("name");
      if (name == u"service")
        inService = nameAttribute == u"VnConnectService";
      else if (name == u"port")
        inPort = inService && nameAttribute == u"VnConnectPort";
      else if (name == u"address" && inPort)
        return xml.attributes().value("location").toString();
    }
  }
  return {};
}

} // namespace

std::shared_ptr<VnConnectPort> GetVnConnectPort(bool rUseWSDL, const QString &rAddress,
                                                std::shared_ptr<tVnTransportC> rTransport) {
  if (!rTransport)
    rTransport = std::make_shared<tVnTransportC>();
  QUrl address = rAddress.isEmpty() ? ServiceUrl() : QUrl(rAddress);
  if (rUseWSDL) {
    // Only the endpoint from the settings gets the query, which replaces one it already has: the
    // path /service becomes /service?wsdl. An address given by the caller is taken to be the
    // document itself.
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
    // A relative location is resolved against the document's own address, so "/soap" keeps its
    // scheme and host, while an absolute one replaces it entirely.
    address = wsdl.resolved(QUrl(location));
  }
  // Checked last so that an address named by the WSDL document meets the same rule as a configured
  // one, and is refused here instead of at the first operation.
  tHttpExchangeC::CheckAddress(address);
  return std::make_shared<tVnConnectClientC>(address, std::move(rTransport));
}

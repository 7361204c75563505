#pragma once
// The service's one SOAP port. Every operation is a synchronous request and
// reply; a fault reply throws EVnConnectFault, every other failure
// EVnConnectTransport. `auth` is the token Login returned.

#include "HttpExchange.h"
#include "VnConnectTypes.h"

#include <memory>

class VnConnectPort {
public:
  virtual ~VnConnectPort() = default;

  virtual QString Login(const QString &rUser, const QString &rPassword) = 0;
  virtual QString Register(const QString &rEmail, const QString &rDisplayName,
                           const QString &rPassword) = 0;
  virtual bool IsVerified(const QString &rAuth) = 0;
  virtual ListMusicResultType MusicList(const QString &rAuth, int rSearchCategory, int rStartIndex,
                                        int rMaxResults) = 0;
  virtual ListTemplatesResultType TemplatesList(const QString &rAuth, int rStartIndex,
                                                int rMaxResults) = 0;
  virtual CategoryMapArrayType CategoryList(const QString &rAuth, const QString &rContentType) = 0;
  virtual PostVideoResultType PostVideo(const QString &rAuth, const PostVideoType &rVideo,
                                        const QString &rVidId) = 0;
  virtual bool FinishPostVideo(const QString &rAuth, const QString &rVidId) = 0;
  virtual VersionType CheckUpdate(const QString &rProductName, const QString &rVersion) = 0;
  virtual bool RecordMusicStat(const QString &rAuth, int rMusicId, const QString &rStatType) = 0;
};

// The SOAP action every request carries, quoted as HTTP wants it; a
// "%operationName%" inside it would stand for the operation.
inline const char *const kVnConnectAction = "urn:VnConnectAction";

// The transport of a client: its limits and network access. A client made
// without one owns a fresh one with the default limits.
class tVnTransportC {
public:
  tHttpLimitsR fLimits;
};

// A client for the port. rAddress empty: the endpoint of ServiceUrl(). With
// rUseWSDL the address is that of a WSDL document (without one, the
// endpoint's "?wsdl"), and the client posts to the address its service
// "VnConnectService", port "VnConnectPort" names. Throws EVnConnectTransport
// when the address is refused or the WSDL cannot be read.
std::shared_ptr<VnConnectPort> GetVnConnectPort(bool rUseWSDL = false, const QString &rAddress = {},
                                                std::shared_ptr<tVnTransportC> rTransport = {});

#pragma once
// The VnConnect types on the wire: PostVideoType out, the results in. A
// decoder takes the fields it knows by name and leaves missing ones at
// their defaults; a value that is present but not of its type makes the
// reply unreadable (EVnConnectTransport).

#include "SoapReply.h"
#include "SoapWriter.h"
#include "VnConnectTypes.h"

void EncodePostVideo(tSoapWriterC &rWriter, const QString &rName, const PostVideoType &rVideo);

// A null value or xsi:nil gives the type's empty value.
QString DecodeString(const tSoapReplyC &rReply, const tSoapValueC *rValue);
int DecodeInt(const tSoapReplyC &rReply, const tSoapValueC *rValue);
bool DecodeBool(const tSoapReplyC &rReply, const tSoapValueC *rValue);

PostVideoResultType DecodePostVideoResult(const tSoapReplyC &rReply, const tSoapValueC *rValue);
VersionType DecodeVersion(const tSoapReplyC &rReply, const tSoapValueC *rValue);
ListMusicResultType DecodeListMusicResult(const tSoapReplyC &rReply, const tSoapValueC *rValue);
ListTemplatesResultType DecodeListTemplatesResult(const tSoapReplyC &rReply,
                                                  const tSoapValueC *rValue);
CategoryMapArrayType DecodeCategoryMapArray(const tSoapReplyC &rReply, const tSoapValueC *rValue);

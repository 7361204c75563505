#pragma once
// The address of a shared video's web page. The service's answers name no
// page, and its SOAP contract cannot grow a field, but every address it
// hands out starts with its public address (its configured base): the page
// is "/v/VIDID" beside the upload address.

#include <QString>

// rUploadUrl: the address PostVideo returned; empty when it is not one of
// the service's upload addresses or rVidid is empty.
QString VideoPageAddress(const QString &rUploadUrl, const QString &rVidid);

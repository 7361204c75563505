#pragma once
// Writes one SOAP 1.1 request in RPC style with section 5 encoding: the body
// holds an element named after the operation in "urn:VnConnect" whose
// unqualified children are the parameters, each with its xsi:type.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QXmlStreamWriter>

class tSoapWriterC {
public:
  explicit tSoapWriterC(const QString &rOperation);
  tSoapWriterC(const tSoapWriterC &) = delete;
  tSoapWriterC &operator=(const tSoapWriterC &) = delete;

  void String(const QString &rName, const QString &rValue);
  void Int(const QString &rName, int rValue);
  void Bool(const QString &rName, bool rValue);
  // A structure typed with its registered name; its fields follow until
  // EndStruct().
  void BeginStruct(const QString &rName, const QString &rTypeName);
  void EndStruct();
  // An encoded array of xsd:int typed with its registered array name.
  void IntArray(const QString &rName, const QString &rTypeName, const QList<int> &rValues);

  // Closes the envelope and returns its UTF-8 bytes.
  QByteArray Finish();

private:
  void typed(const QString &rName, const QString &rType, const QString &rText);

  QByteArray fBytes;
  QXmlStreamWriter fXml;
};

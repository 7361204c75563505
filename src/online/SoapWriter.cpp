/*
 * Builds one SOAP request in a byte array by streaming XML into it. The constructor opens the
 * envelope, the body and the operation element and leaves all three open, so whatever the later
 * calls write becomes a child of the operation, in call order. Finish closes what is still open
 * and hands out the bytes, so it has to come last.
 */
#include "SoapWriter.h"

#include "VnConnectTypes.h"

namespace {
const char *const kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
const char *const kEncodingNs = "http://schemas.xmlsoap.org/soap/encoding/";
const char *const kSchemaNs = "http://www.w3.org/2001/XMLSchema";
const char *const kInstanceNs = "http://www.w3.org/2001/XMLSchema-instance";
} // namespace

tSoapWriterC::tSoapWriterC(const QString &rOperation) : fXml(&fBytes) {
  // Fixed prefixes, declared once on the envelope, keep the bytes of a
  // request the same from call to call.
  fXml.setAutoFormatting(true);
  fXml.setAutoFormattingIndent(1);
  fXml.writeStartDocument();
  fXml.writeStartElement("SOAP-ENV:Envelope");
  fXml.writeAttribute("xmlns:SOAP-ENV", kEnvelopeNs);
  fXml.writeAttribute("xmlns:SOAP-ENC", kEncodingNs);
  fXml.writeAttribute("xmlns:xsd", kSchemaNs);
  fXml.writeAttribute("xmlns:xsi", kInstanceNs);
  fXml.writeAttribute("xmlns:NS1", kVnConnectNamespace);
  fXml.writeStartElement("SOAP-ENV:Body");
  fXml.writeStartElement("NS1:" + rOperation);
  fXml.writeAttribute("SOAP-ENV:encodingStyle", kEncodingNs);
}

// Scalar parameters and array items all pass through here. writeCharacters escapes ampersands and
// angle brackets, so callers pass plain text and must not escape it themselves.
void tSoapWriterC::typed(const QString &rName, const QString &rType, const QString &rText) {
  fXml.writeStartElement(rName);
  fXml.writeAttribute("xsi:type", rType);
  fXml.writeCharacters(rText);
  fXml.writeEndElement();
}

void tSoapWriterC::String(const QString &rName, const QString &rValue) {
  typed(rName, "xsd:string", rValue);
}

void tSoapWriterC::Int(const QString &rName, int rValue) {
  typed(rName, "xsd:int", QString::number(rValue));
}

void tSoapWriterC::Bool(const QString &rName, bool rValue) {
  typed(rName, "xsd:boolean", rValue ? "true" : "false");
}

void tSoapWriterC::BeginStruct(const QString &rName, const QString &rTypeName) {
  fXml.writeStartElement(rName);
  fXml.writeAttribute("xsi:type", "NS1:" + rTypeName);
}

// Closes the innermost open element, so it must pair with a BeginStruct; one call too many would
// close the operation element instead.
void tSoapWriterC::EndStruct() {
  fXml.writeEndElement();
}

void tSoapWriterC::IntArray(const QString &rName, const QString &rTypeName,
                            const QList<int> &rValues) {
  fXml.writeStartElement(rName);
  fXml.writeAttribute("xsi:type", "NS1:" + rTypeName);
  // The size is declared before the items: the values 4, 7, 9 give "xsd:int[3]" and three item
  // elements, an empty list gives "xsd:int[0]" and none.
  fXml.writeAttribute("SOAP-ENC:arrayType", QString("xsd:int[%1]").arg(rValues.size()));
  for (int value : rValues)
    typed("item", "xsd:int", QString::number(value));
  fXml.writeEndElement();
}

QByteArray tSoapWriterC::Finish() {
  fXml.writeEndDocument(); // closes the operation, the body and the envelope
  return fBytes;
}

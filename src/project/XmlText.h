#pragma once
// Text helpers shared by the project file and the kinds' XML: escaping of
// values, one-element-per-line output (tabs, CR LF) and the lenient number
// reading used when a file is read back.

#include <QDomElement>
#include <QString>

// Replaces & < > ' " by their entities, the ampersand first so that the
// entities added later are not escaped twice. Characters outside Latin-1
// are left alone here; the project file turns them into numeric character
// references when it encodes the whole text (XmlEncodeLatin1).
QString XmlEscape(const QString &rText);

// Appends rDepth tabs, rLine and CR LF.
void XmlAppendLine(QString &rOut, int rDepth, const QString &rLine);

// Appends "<Name>value</Name>" on its own line, written so that
// XmlElementText gives the value back exactly: escaped, characters XML
// cannot carry left out, line breaks as character references (a parser
// turns a raw CR into a LF, and the element stays on its line), and, when
// the value starts or ends with a blank, tab or line break, the attribute
// xml:space="preserve" that keeps the reader from trimming it.
void XmlAppendElement(QString &rOut, int rDepth, const QString &rName, const QString &rValue);
void XmlAppendElement(QString &rOut, int rDepth, const QString &rName, int rValue);

// The depth past which a document is refused before the DOM parser sees it:
// the parser's time grows with the square of the depth, and every file this
// program reads is a few levels deep.
constexpr int cXmlMaxDepth = 1000;
// The message to show when rBytes nest elements deeper than cXmlMaxDepth;
// empty otherwise (any other fault is left to the parser to report).
QString XmlNestingError(const QByteArray &rBytes);

// Leading and trailing blanks and control characters removed (code <= 32).
QString XmlTrim(const QString &rText);

// The trimmed text of an element as a decimal integer (optional sign, no
// grouping, must fit 32 bits); rDefault when it does not parse.
int XmlToInt(const QString &rText, int rDefault);
bool XmlParseInt(const QString &rText, int &rValue);
int XmlElementInt(const QDomElement &rElement, int rDefault);
// The element's whole text content, trimmed unless the element carries
// xml:space="preserve" (as XmlAppendElement writes it for a value with
// blanks at its ends). Files from elsewhere pad values and are trimmed.
QString XmlElementText(const QDomElement &rElement);

// rBytes parsed into rDocument with every text node kept, also one of
// blanks only, which the DOM parser drops (and with it a value of blanks).
// Entity and character references are replaced by their text; namespaces
// are not processed. Nesting deeper than cXmlMaxDepth is refused. Returns
// the error message, empty when the document was read.
QString XmlParseDocument(const QByteArray &rBytes, QDomDocument &rDocument);

// rText without the characters XML 1.0 cannot carry in any form (most
// control characters, unpaired surrogate halves, U+FFFE and U+FFFF).
QString XmlCarriable(const QString &rText);

// The whole document as ISO-8859-1 bytes: every character Latin-1 cannot
// hold becomes a numeric character reference "&#NNNN;" so that no name or
// caption is lost; characters that XML 1.0 cannot carry at all (most
// control characters, unpaired surrogates) are dropped so that the file
// stays readable.
QByteArray XmlEncodeLatin1(const QString &rText);

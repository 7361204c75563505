/*
 * Turns values into XML text and reads them back so that what was written returns unchanged. On
 * the way out a value is stripped of characters XML cannot hold, escaped and appended as one line,
 * and the finished text is encoded to Latin-1 bytes in a last step. On the way in the bytes become
 * a DOM tree that keeps blank text, from which elements are read as text or as strictly checked
 * integers. The functions share no state; they work on their arguments alone, and parse failures
 * are reported through return values.
 */
#include "XmlText.h"

#include <QXmlStreamReader>

QString XmlEscape(const QString &rText) {
  QString s = rText;
  s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
  s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
  s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
  s.replace(QLatin1Char('\''), QLatin1String("&apos;"));
  s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
  return s;
}

// A negative depth counts as 0.
void XmlAppendLine(QString &rOut, int rDepth, const QString &rLine) {
  rOut += QString(qMax(0, rDepth), QLatin1Char('\t'));
  rOut += rLine;
  rOut += QLatin1String("\r\n");
}

// The order matters. Uncarriable characters go first, so the test for blanks at the ends sees the
// value as it will be written. Line breaks are replaced after escaping, or the ampersand of
// "&#13;" would itself be escaped. " Ann" has 4 characters and 3 once trimmed, so it gets the
// preserve attribute; "a b" does not.
void XmlAppendElement(QString &rOut, int rDepth, const QString &rName, const QString &rValue) {
  const QString value = XmlCarriable(rValue);
  QString text = XmlEscape(value);
  text.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
  text.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
  // Only where the blanks would be trimmed away, so that every other value
  // is written as before and other programs see the same file.
  const bool preserve = XmlTrim(value).size() != value.size();
  XmlAppendLine(rOut, rDepth,
                QLatin1Char('<') + rName +
                    (preserve ? QLatin1String(" xml:space=\"preserve\">") : QLatin1String(">")) +
                    text + QLatin1String("</") + rName + QLatin1Char('>'));
}

void XmlAppendElement(QString &rOut, int rDepth, const QString &rName, int rValue) {
  XmlAppendElement(rOut, rDepth, rName, QString::number(rValue));
}

// The depth rises only on a start tag, thanks to the short-circuit, so 1000 levels pass and the
// 1001st is refused. Malformed input ends the loop and gives an empty result.
QString XmlNestingError(const QByteArray &rBytes) {
  QXmlStreamReader reader(rBytes);
  int depth = 0;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement && ++depth > cXmlMaxDepth)
      return QStringLiteral("the document is nested more than %1 levels deep").arg(cXmlMaxDepth);
    if (token == QXmlStreamReader::EndElement)
      --depth;
  }
  return {};
}

// The text kept is the half-open range from b to e. For a text of blanks only, b runs up to e and
// the result is empty.
QString XmlTrim(const QString &rText) {
  qsizetype b = 0, e = rText.size();
  while (b < e && rText.at(b).unicode() <= 32)
    ++b;
  while (e > b && rText.at(e - 1).unicode() <= 32)
    --e;
  return rText.mid(b, e - b);
}

// rValue is written only on success. An empty text, a sign alone or any character besides the
// digits after it gives false.
bool XmlParseInt(const QString &rText, int &rValue) {
  const QString t = XmlTrim(rText);
  qsizetype i = 0;
  bool negative = false;
  if (!t.isEmpty() && (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+'))) {
    negative = t.at(0) == QLatin1Char('-');
    i = 1;
  }
  if (i >= t.size())
    return false;
  qint64 value = 0;
  for (; i < t.size(); ++i) {
    const char16_t c = t.at(i).unicode();
    if (c < u'0' || c > u'9')
      return false;
    value = value * 10 + (c - u'0');
    // Checked after every digit, so the 64-bit value cannot overflow however long the text is.
    // 2147483648 itself must pass here, as it is the magnitude of the smallest int.
    if (value > qint64(2147483648LL))
      return false; // does not fit 32 bits
  }
  if (negative)
    value = -value;
  // Refuses 2147483648 without a minus sign, which the check in the loop let through.
  if (value > 2147483647LL)
    return false;
  rValue = static_cast<int>(value);
  return true;
}

int XmlToInt(const QString &rText, int rDefault) {
  int value = 0;
  return XmlParseInt(rText, value) ? value : rDefault;
}

int XmlElementInt(const QDomElement &rElement, int rDefault) {
  return XmlToInt(rElement.text(), rDefault);
}

QString XmlElementText(const QDomElement &rElement) {
  // Only the element's own attribute counts: the files put it on the value
  // elements themselves.
  if (rElement.attribute(QStringLiteral("xml:space")) == QLatin1String("preserve"))
    return rElement.text();
  return XmlTrim(rElement.text());
}

QString XmlParseDocument(const QByteArray &rBytes, QDomDocument &rDocument) {
  rDocument = QDomDocument();
  QXmlStreamReader reader(rBytes);
  // Prefixed names such as xml:space stay as written, and an undeclared prefix is no error.
  reader.setNamespaceProcessing(false);
  QDomNode current; // the open element; null at the document's own level
  int depth = 0;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
    case QXmlStreamReader::StartElement: {
      if (++depth > cXmlMaxDepth) {
        rDocument = QDomDocument();
        return QStringLiteral("the document is nested more than %1 levels deep").arg(cXmlMaxDepth);
      }
      QDomElement element = rDocument.createElement(reader.qualifiedName().toString());
      for (const QXmlStreamAttribute &attribute : reader.attributes())
        element.setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
      // The first element opened becomes the root; later ones hang under the open element. For
      // <a><b/></a>, closing b makes a current again, and closing a leaves a null node.
      current = depth == 1 ? rDocument.appendChild(element) : current.appendChild(element);
      break;
    }
    case QXmlStreamReader::EndElement:
      current = --depth == 0 ? QDomNode() : current.parentNode();
      break;
    case QXmlStreamReader::Characters:
    case QXmlStreamReader::EntityReference:
      // Text outside the root element can only be blanks; the document
      // node takes no text.
      if (depth > 0)
        current.appendChild(reader.isCDATA()
                                ? QDomNode(rDocument.createCDATASection(reader.text().toString()))
                                : QDomNode(rDocument.createTextNode(reader.text().toString())));
      break;
    default: // comments, processing instructions, the document type: not read
      break;
    }
  }
  // A parse error also ends the loop above, so the half-built tree is dropped here and the caller
  // gets an empty document with the message.
  if (reader.hasError()) {
    const QString message = QStringLiteral("%1 (line %2, column %3)")
                                .arg(reader.errorString())
                                .arg(reader.lineNumber())
                                .arg(reader.columnNumber());
    rDocument = QDomDocument();
    return message;
  }
  return {};
}

namespace {
bool AllowedInXml(char32_t c) {
  if (c == 0x9 || c == 0xA || c == 0xD)
    return true;
  if (c < 0x20)
    return false;
  // Callers join valid pairs before asking, so a surrogate arriving here is an unpaired half.
  if (c >= 0xD800 && c <= 0xDFFF)
    return false;
  if (c == 0xFFFE || c == 0xFFFF)
    return false;
  return c <= 0x10FFFF;
}
} // namespace

// A surrogate pair is judged as one character and kept or dropped whole; the extra step of i skips
// its second half.
QString XmlCarriable(const QString &rText) {
  QString out;
  out.reserve(rText.size());
  const qsizetype n = rText.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = rText.at(i);
    if (c.isHighSurrogate() && i + 1 < n && rText.at(i + 1).isLowSurrogate()) {
      if (AllowedInXml(QChar::surrogateToUcs4(c, rText.at(i + 1)))) {
        out += c;
        out += rText.at(i + 1);
      }
      ++i;
    } else if (AllowedInXml(c.unicode())) {
      out += c;
    }
  }
  return out;
}

// Has to run last, on text whose values are already escaped, because the ampersands it adds must
// stay as they are. U+00E9 becomes the single byte 0xE9, U+20AC becomes "&#8364;", and a surrogate
// pair gives one reference for the joined character, not two.
QByteArray XmlEncodeLatin1(const QString &rText) {
  QByteArray out;
  out.reserve(rText.size());
  const qsizetype n = rText.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = rText.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < n && rText.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(rText.at(i), rText.at(i + 1));
      ++i;
    }
    if (!AllowedInXml(c))
      continue;
    if (c <= 0xFF)
      out.append(static_cast<char>(c));
    else
      out.append("&#" + QByteArray::number(static_cast<uint>(c)) + ';');
  }
  return out;
}

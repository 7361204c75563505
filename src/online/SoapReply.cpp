/*
 * Parses a SOAP reply into a tree of values, then lets decoders walk it through references. The
 * constructor builds the tree, finds the body and only then indexes the ids. Result, Field and
 * Items return pointers into that tree, valid as long as the reply lives, and charge what they
 * hand out to counters that are not reset between calls.
 */
#include "SoapReply.h"

#include "VnConnectErrors.h"

#include <QXmlStreamReader>

void ThrowUnreadable(const QString &rWhy) {
  throw EVnConnectTransport("the service's reply could not be read: " + rWhy);
}

namespace {

[[noreturn]] void ThrowTooLarge() {
  throw EVnConnectTransport("the service's reply is too large to be read");
}

// rPassed gets the siblings looked at.
const tSoapValueC *FirstChild(const tSoapValueC &rValue, const QString &rName, qint64 &rPassed) {
  // The first of several children with the same name wins. The match itself is counted: a hit on
  // the third child adds 3, a miss adds them all.
  for (const tSoapValueC &child : rValue.fChildren) {
    ++rPassed;
    if (child.fName == rName)
      return &child;
  }
  return nullptr;
}

const tSoapValueC *FirstChild(const tSoapValueC &rValue, const QString &rName) {
  qint64 passed = 0;
  return FirstChild(rValue, rName, passed);
}

// Accepts the two true forms of an XML Schema boolean; any other text, "TRUE" included, is false.
bool IsTrue(QStringView rText) {
  const QStringView text = rText.trimmed();
  return text == u"true" || text == u"1";
}

void ReadAttributes(const QXmlStreamAttributes &rAttributes, tSoapValueC &rValue) {
  for (const QXmlStreamAttribute &attribute : rAttributes) {
    const QStringView name = attribute.name();
    if (name == u"href") {
      const QStringView href = attribute.value();
      if (!href.startsWith(u'#'))
        ThrowUnreadable("only references inside the reply are followed");
      // "#id5" is stored as "id5", the form in which the id attribute is kept.
      rValue.fHref = href.mid(1).toString();
    } else if (name == u"id") {
      rValue.fId = attribute.value().toString();
    } else if (name == u"nil" || name == u"null") { // xsi:null is the 1999 schema's name
      rValue.fNil = IsTrue(attribute.value());
    }
  }
}

// Puts an element's own text before that of its children, wherever it stood between them.
// References are not followed.
void AppendText(const tSoapValueC &rValue, QString &rText) {
  rText += rValue.fText;
  for (const tSoapValueC &child : rValue.fChildren)
    AppendText(child, rText);
}

} // namespace

tSoapReplyC::tSoapReplyC(const QByteArray &rBytes, int rMaxDepth) {
  QXmlStreamReader xml(rBytes);
  // The path from the root to the current element. A list of children grows only while its owner
  // is last on this path, when its earlier children are closed, so a reallocation moves no element
  // that is still pointed to here.
  std::vector<tSoapValueC *> open;
  bool seenRoot = false;
  qint64 elements = 0;
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
    case QXmlStreamReader::DTD:
      // SOAP forbids a document type declaration; refusing it also refuses
      // entity definitions.
      ThrowUnreadable("it declares a document type");
    case QXmlStreamReader::StartElement: {
      // Also bounds the recursion of index and AppendText, which go one call deeper per level.
      if (static_cast<int>(open.size()) >= rMaxDepth)
        ThrowUnreadable(QString("it nests deeper than %1 elements").arg(rMaxDepth));
      // Stops a flood of small elements before its tree takes gigabytes.
      if (++elements > kMaxValues)
        ThrowTooLarge();
      tSoapValueC *value;
      if (open.empty()) {
        value = &fEnvelope;
        seenRoot = true;
      } else {
        value = &open.back()->fChildren.emplace_back();
      }
      value->fName = xml.name().toString();
      ReadAttributes(xml.attributes(), *value);
      open.push_back(value);
      break;
    }
    case QXmlStreamReader::EndElement:
      open.pop_back();
      break;
    case QXmlStreamReader::Characters:
      // Text can arrive in several pieces, so it is appended. Blanks between child elements end up
      // in the parent's text too.
      if (!open.empty())
        open.back()->fText += xml.text();
      break;
    default:
      break;
    }
  }
  if (xml.hasError())
    ThrowUnreadable(QString("%1 (line %2)").arg(xml.errorString()).arg(xml.lineNumber()));
  if (!seenRoot || fEnvelope.fName != u"Envelope")
    ThrowUnreadable("it is not a SOAP envelope");
  fBody = FirstChild(fEnvelope, "Body");
  if (!fBody)
    ThrowUnreadable("the envelope has no body");
  // Children were appended while their parents' lists could still grow;
  // only now do the addresses stay put.
  index(fEnvelope);
}

void tSoapReplyC::index(const tSoapValueC &rValue) {
  // With a duplicate id the first element in document order keeps it.
  if (!rValue.fId.isEmpty() && !fIds.contains(rValue.fId))
    fIds.insert(rValue.fId, &rValue);
  for (const tSoapValueC &child : rValue.fChildren)
    index(child);
}

void tSoapReplyC::spend(qint64 rValues, qint64 rLookups) const {
  fValues += rValues;
  fLookups += rLookups;
  // Exactly kMaxValues is still allowed; one more throws.
  if (fValues > kMaxValues || fLookups > kMaxLookups)
    ThrowTooLarge();
}

// The first element of the body is the response; later ones may be targets of references.
const tSoapValueC *tSoapReplyC::response() const {
  return fBody->fChildren.empty() ? nullptr : &fBody->fChildren.front();
}

bool tSoapReplyC::IsFault() const {
  const tSoapValueC *first = response();
  return first && first->fName == u"Fault";
}

void tSoapReplyC::ThrowIfFault() const {
  if (!IsFault())
    return;
  const tSoapValueC *fault = response();
  auto text = [&](const char *rName) {
    const tSoapValueC *field = Field(fault, rName);
    // A missing field leaves an empty string. AppendText is needed because a detail often holds
    // nested elements instead of plain text.
    QString result;
    if (field)
      AppendText(*field, result);
    return result.trimmed();
  };
  throw EVnConnectFault(text("faultstring"), text("faultcode"), text("detail"));
}

const tSoapValueC *tSoapReplyC::Result() const {
  const tSoapValueC *element = Resolve(response());
  if (!element)
    ThrowUnreadable("the body holds no response");
  if (element->fChildren.empty())
    return nullptr;
  spend(1);
  return Resolve(&element->fChildren.front());
}

const tSoapValueC *tSoapReplyC::Resolve(const tSoapValueC *rValue) const {
  for (int hops = 0; rValue && !rValue->fHref.isEmpty(); ++hops) {
    // A chain of 65 references is still followed and the 66th throws, which is how a circle such
    // as a to b to a ends.
    if (hops > kMaxDepth)
      ThrowUnreadable("its references go round in a circle");
    const auto target = fIds.constFind(rValue->fHref);
    if (target == fIds.constEnd())
      ThrowUnreadable(QString("nothing has the id \"%1\"").arg(rValue->fHref));
    rValue = *target;
  }
  return rValue;
}

const tSoapValueC *tSoapReplyC::Field(const tSoapValueC *rStruct, const QString &rName) const {
  const tSoapValueC *value = Resolve(rStruct);
  if (!value || value->fNil)
    return nullptr;
  qint64 passed = 0;
  const tSoapValueC *field = FirstChild(*value, rName, passed);
  // A field found third among forty costs one value and three lookups; a missing one costs no
  // value but forty lookups.
  spend(field ? 1 : 0, passed);
  return Resolve(field);
}

// An array of 1000 items reached through 100 references costs 100000 values, the whole budget,
// though its items are stored once.
QList<const tSoapValueC *> tSoapReplyC::Items(const tSoapValueC *rArray) const {
  QList<const tSoapValueC *> items;
  const tSoapValueC *value = Resolve(rArray);
  if (!value || value->fNil)
    return items;
  // Before the list is made: a shared array counts once per reference.
  spend(static_cast<qint64>(value->fChildren.size()));
  items.reserve(static_cast<qsizetype>(value->fChildren.size()));
  for (const tSoapValueC &child : value->fChildren)
    items.append(Resolve(&child));
  return items;
}

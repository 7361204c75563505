#pragma once
// A SOAP 1.1 reply as servers really send it: elements are matched by local
// name whatever their prefix or namespace, values may be multi-references
// (href="#id" to an element elsewhere in the envelope), xsi:nil, untyped, or
// arrays of any declared type. Parsing checks the structure only; the
// decoders of VnConnectCodec give the values their types.
//
// A reply is read under a budget: references may share one element among
// many places, so a few kilobytes can stand for billions of values. Each
// value handed to a decoder counts, again each time it is reached through
// another reference, and a reply that passes the budget is refused as too
// large. A reply is read by one thread at a time.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <vector>

class tSoapValueC {
public:
  QString fName; // local name
  QString fText; // character data
  QString fHref; // the id a reference points to, without '#'
  QString fId;
  bool fNil = false;
  std::vector<tSoapValueC> fChildren;
};

class tSoapReplyC {
public:
  // Deeper envelopes are refused: a reply of nested elements should not
  // exhaust the stack of whatever walks it.
  static constexpr int kMaxDepth = 64;
  // The most elements a reply may hold, and the most values its decoders
  // may take out of it. A page of a thousand tracks takes about a sixth.
  static constexpr qint64 kMaxValues = 100000;
  // The most siblings that looking fields up by name may pass over: a wide
  // structure shared by many references would otherwise cost quadratic
  // time within the value budget. Real structures have a few dozen fields.
  static constexpr qint64 kMaxLookups = 100 * kMaxValues;

  // Throws EVnConnectTransport when the bytes are not a well-formed SOAP
  // envelope with a body, nest deeper than rMaxDepth or hold more than
  // kMaxValues elements.
  explicit tSoapReplyC(const QByteArray &rBytes, int rMaxDepth = kMaxDepth);
  tSoapReplyC(const tSoapReplyC &) = delete;
  tSoapReplyC &operator=(const tSoapReplyC &) = delete;

  bool IsFault() const;
  // Throws EVnConnectFault with the fault's string, code and detail when the
  // body is a fault.
  void ThrowIfFault() const;
  // The response element's single child; null when the response is empty.
  const tSoapValueC *Result() const;

  // The value a reference stands for (the value itself when it is none);
  // null for null. A dangling or circular reference throws
  // EVnConnectTransport.
  const tSoapValueC *Resolve(const tSoapValueC *rValue) const;
  // The resolved child of a structure with that local name, null if none.
  // Counts against the budget; past it, throws EVnConnectTransport.
  const tSoapValueC *Field(const tSoapValueC *rStruct, const QString &rName) const;
  // The resolved items of an array; none for nil or null. Each item counts
  // against the budget; past it, throws EVnConnectTransport.
  QList<const tSoapValueC *> Items(const tSoapValueC *rArray) const;

private:
  const tSoapValueC *response() const;
  void index(const tSoapValueC &rValue);
  void spend(qint64 rValues, qint64 rLookups = 0) const;

  tSoapValueC fEnvelope;
  const tSoapValueC *fBody = nullptr;
  QHash<QString, const tSoapValueC *> fIds;
  // What the decoders have taken so far; the reading methods are const.
  mutable qint64 fValues = 0;
  mutable qint64 fLookups = 0;
};

// Throws EVnConnectTransport("the service's reply could not be read: ...").
[[noreturn]] void ThrowUnreadable(const QString &rWhy);

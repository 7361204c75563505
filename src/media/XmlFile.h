#pragma once
// Reads a whole XML file into a DOM document (entity and character
// references replaced by their text).

#include <QDomDocument>
#include <QString>
#include <stdexcept>

// Why an XML file could not be read: what() names the file; Reason() is
// the plain reason alone ("the file does not exist", "the file is damaged
// (line 56)"), for messages that name the file in their own way.
class tXmlFileErrorC : public std::runtime_error {
public:
  tXmlFileErrorC(const QString &rWhat, const QString &rReason)
      : std::runtime_error(rWhat.toStdString()), fReason(rReason) {}
  const QString &Reason() const { return fReason; }

private:
  QString fReason;
};

// Throws tXmlFileErrorC naming the file when it cannot be opened, is not
// well-formed or nests deeper than the project's XML readers accept.
QDomDocument ReadXmlFile(const QString &rPath);

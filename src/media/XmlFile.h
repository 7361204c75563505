#pragma once
// Reads a whole XML file into a DOM document (entity and character
// references replaced by their text).

#include <QDomDocument>
#include <QString>

// Throws std::runtime_error naming the file when it cannot be opened or is
// not well-formed.
QDomDocument ReadXmlFile(const QString &rPath);

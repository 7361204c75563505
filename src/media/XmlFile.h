#pragma once
// Reads a whole XML file into a DOM document (entity and character
// references replaced by their text).

#include <QDomDocument>
#include <QString>

// Throws std::runtime_error naming the file when it cannot be opened, is
// not well-formed or nests deeper than the project's XML readers accept.
QDomDocument ReadXmlFile(const QString &rPath);

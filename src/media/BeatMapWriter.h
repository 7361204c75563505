#pragma once
// Writes a marker list as a beat map that LoadBeatMap reads back to the same
// markers: a "CadenzMap" document of Marker elements, UTF-8.

#include "base/lists/IntegerList.h"

#include <QString>

// Replaces rPath as a whole or not at all (the folder must exist). Throws
// std::runtime_error with the message to show when it cannot be written.
void SaveBeatMap(const QString &rPath, const tIntegerListC<int> &rMarkers);

#pragma once
// The beat map that comes with a library track: a "CadenzMap" XML document
// of Marker elements (text = time in ms, attribute type = marker type).

#include "base/lists/IntegerList.h"

#include <QString>

class IMessageBox;

// Marker types kept in the marker list's value slot.
enum tMarkerTypeE : int { eBeatMarker = 0, ePhotoMarker = 1 };

// Clears rMarkers and fills it from the file, under the list's own sorting
// and duplicate rules. Any failure (unreadable file, malformed XML, wrong
// document element) is shown through rMessages (the installed message box
// when null) and ends the reading; markers added before it stay.
void LoadBeatMap(const QString &rPath, tIntegerListC<int> &rMarkers,
                 IMessageBox *rMessages = nullptr);

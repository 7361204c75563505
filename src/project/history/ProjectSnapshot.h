#pragma once
// A project's whole state as the bytes of a project file, and the way back:
// what an undo step and the recovery file hold.

#include <QByteArray>

class tProjectC;

// The project's events and content fields replaced by those of rSnapshot
// (made by tProjectC::SnapshotBytes). The file name, the relative-paths
// flag, the lent music and the image cache stay, so photos already decoded
// are shown again at once. Fires the project's change notifications. A
// snapshot that does not read leaves the project as it was and throws.
void RestoreSnapshot(tProjectC &rProject, const QByteArray &rSnapshot);

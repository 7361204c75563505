#pragma once
// Finds the beat map (.czm) and lyrics (.kml) of a music file in the
// "metadata" folder of the program's folder, under the music file's name.
// A name ending in A or C (either case) also finds the files of the name
// without that letter: library tracks come in variants that share one map.
// A beat map the program detected itself is kept under the name and a key of
// the music's content, and comes before the maps by name.

#include <QString>

class tProjectC;

struct tTrackFilesR {
  QString fMapFile;    // empty when not found
  QString fLyricsFile; // empty when not found
};

tTrackFilesR FindTrackFiles(const QString &rMusicPath);
// Sets the project's fMapFile and fLyricsFile.
void FindTrackFiles(const QString &rMusicPath, tProjectC &rProject);

// Where a beat map detected for the music file is saved and found:
// metadata/<name>-<key>.czm, the key taken from the file's bytes, so that
// songs that share a file name in different folders keep maps of their own
// and a file changed in place is not given its old map. Empty when the file
// cannot be read.
QString DetectedMapPath(const QString &rMusicPath);

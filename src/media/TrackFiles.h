#pragma once
// Finds the beat map (.czm) and lyrics (.kml) of a music file in the
// "metadata" folder of the program's folder, under the music file's name.
// A name ending in A or C (either case) also finds the files of the name
// without that letter: library tracks come in variants that share one map.

#include <QString>

class tProjectC;

struct tTrackFilesR {
  QString fMapFile;    // empty when not found
  QString fLyricsFile; // empty when not found
};

tTrackFilesR FindTrackFiles(const QString &rMusicPath);
// Sets the project's fMapFile and fLyricsFile.
void FindTrackFiles(const QString &rMusicPath, tProjectC &rProject);

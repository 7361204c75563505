#pragma once
// The download lists of the account key: "TracksID" (one line per
// downloaded track: its id, "::", the path of its music file) and
// "ProjectsID" (one line per downloaded template: its id, "::", the path of
// its project). A line is split at its first "::" and the part before it is
// compared as text with the decimal id, so a line of track 12 is not one of
// track 123. A key that cannot be opened reads as empty lists and takes no
// writes.

#include <QString>
#include <QStringList>
#include <optional>

inline const char *const kTracksIdValue = "TracksID";
inline const char *const kProjectsIdValue = "ProjectsID";

// The path of line rLine when it is the line of rId.
std::optional<QString> LineFor(const QString &rLine, int rId);

QStringList ReadLibraryList(const QString &rValue);

// The path of the first line of rId in the list, if any.
std::optional<QString> FindInLibraryList(const QString &rValue, int rId);
// Adds the line "rKey::rPath" and writes the list back; a line that is
// already there is not added twice.
void AddToLibraryList(const QString &rValue, const QString &rKey, const QString &rPath);

// The music file of a downloaded track; nothing when absent.
std::optional<QString> TrackFile(int rId);
// The project of a downloaded template, "none" when absent.
QString TemplateProjectFile(int rId);

// The music file "Make a Project" opens for the track whose archive is at
// rUrl: the archive's file name with the extension ".mp3", in the folder
// "Media" of rFolder ("http://host/library/music/12.zip" gives
// rFolder/Media/12.mp3).
QString TrackMusicPath(const QString &rFolder, const QString &rUrl);

#pragma once
// Path text conversion between the absolute form held in memory and the
// relative form a project file may store. These work on the text alone, in
// the backslash form (drive letters, \\server\share, scheme prefixes such as
// URLs), and compare pieces exactly, so letter case matters.

#include <QString>

// The 1-based position of the rN-th character of rText that is in rSet; 0
// when there are fewer.
int FindNthDelimiter(const QString &rSet, const QString &rText, int rN);

// Removes the root prefix (drive, scheme or network form) from rPath and
// returns it; empty when there is none.
QString SplitRoot(QString &rPath);

// Removes and returns the text before the first backslash together with
// that backslash; a path without one is returned whole and left empty.
QString TakeFirstComponent(QString &rPath);

// Cuts the path back to just after the backslash before its last component
// (a trailing backslash is ignored); empty when there is none.
void StripLastComponent(QString &rPath);

// Every forward slash turned into a backslash.
QString NormalizeSlashes(const QString &rPath);

// rTarget relative to the folder rBase; rTarget unchanged when the roots
// differ; empty when both name the same folder.
QString MakeRelative(const QString &rBase, const QString &rTarget);

// rRelative resolved against the folder rBase; a path with a root of its
// own is returned exactly as given.
QString MakeAbsolute(const QString &rBase, const QString &rRelative);

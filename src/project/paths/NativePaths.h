#pragma once
// The path conversions on the paths this system holds in memory. On POSIX
// systems a path is converted to the backslash form, converted, and turned
// back; names that hold a backslash or a colon survive the round trip.
// Relative paths come out with the native separator; relative paths read
// from a file may use either separator.

#include <QString>

// rTarget relative to the folder rBase. An empty path stays empty, and a
// path is made relative only to a folder on the same root (on POSIX: both
// absolute), else it is returned unchanged.
QString NativeMakeRelative(const QString &rBase, const QString &rTarget);

// rRelative (either separator) resolved against the folder rBase. A path
// that is absolute already (a POSIX path starting with "/", a drive, a
// network path or a URL) is returned exactly as given.
QString NativeMakeAbsolute(const QString &rBase, const QString &rRelative);

// The folder of a file with its trailing separator: the base that the
// project file's paths are relative to.
QString NativeFolderOf(const QString &rFilePath);

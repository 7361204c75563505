#pragma once
// The photos a command was given: files as named, folders expanded to the
// pictures in them, in the user's order or by the date they were taken.

#include <QDateTime>
#include <QString>
#include <QStringList>

enum class tPhotoOrderE { eName, eDate };

// The date and time a photo was taken by its EXIF data (the original's
// date, else the picture's); invalid when it has none.
QDateTime PhotoDateTaken(const QString &rPath);

// Absolute paths: each file as given, each folder's pictures (by their
// suffix, the formats Qt reads) by name, numbers in names by value. With
// eDate the whole list is then sorted by date taken, then name; photos
// without a date come last. Throws std::runtime_error naming an argument
// that is neither a file nor a folder.
QStringList ExpandPhotos(const QStringList &rArgs, tPhotoOrderE rOrder);

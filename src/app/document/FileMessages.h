#pragma once
// The editor's messages about its files (projects, music, beat maps): each
// names the file and says what happened in plain words. The reasons come
// from base/ErrorText.h, the one place where error numbers become words.

#include <QString>

namespace app {

// A system's error text (Qt's errorString(), strerror) as a reason: our own
// words for the usual ones ("No space left on device" is "the disk is
// full"), else the text without its capital and full stop.
QString PlainSystemText(const QString &rText);
// "holiday.cpf": the name the person knows the file by.
QString ShownName(const QString &rPath);
// Why rPath cannot be read, found by looking at it: "the file does not
// exist", "you are not allowed to read it"; rFallback when nothing is found.
QString ReadProblem(const QString &rPath, const QString &rFallback = {});
// Why rPath cannot be written, likewise: "the folder is read-only".
QString WriteProblem(const QString &rPath, const QString &rFallback = {});

// "Could not open NAME: REASON."
QString CouldNotOpen(const QString &rPath, const QString &rReason);
// "Could not save NAME in FOLDER: REASON."
QString CouldNotSave(const QString &rPath, const QString &rReason);
// The reason of an XML parser's message "TEXT (line N, column M)": "the
// file is damaged (line N)".
QString DamagedReason(const QString &rParserMessage);

// The beats of rMusic were not found: the search was cancelled (rError
// empty) or failed; photos need beats.
QString BeatsNotFound(const QString &rMusic, const QString &rError);
// The beats of rMusic were found, but their map could not be saved.
QString BeatsNotSaved(const QString &rMusic, const QString &rReason);
// A photo dropped on rMusic, which has no beats to place it on.
QString NoBeatsForPhotos(const QString &rMusic);

} // namespace app

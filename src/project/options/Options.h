#pragma once
// The editor's options: one value at a time in the options key, nothing
// cached. A key that cannot be opened makes reads return their defaults and
// writes do nothing, silently.

#include <QString>

bool ReadOptionBool(const QString &rName, bool rDefault);
void WriteOptionBool(const QString &rName, bool rValue);
// -1 when absent.
int ReadOptionInt(const QString &rName);
void WriteOptionInt(const QString &rName, int rValue);
// Empty when absent.
QString ReadOptionString(const QString &rName);
void WriteOptionString(const QString &rName, const QString &rValue);

// "Popup-<kind>": whether the first-use pop-up of that kind has been shown.
bool IsPopupShown(int rKind);
void SetPopupShown(int rKind);

// The program's version as four numbers joined by points ("0.9.2.0").
QString GetVersionString();

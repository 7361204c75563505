#pragma once
// Times as the preview and the wizard show them: whole minutes without
// leading zeros, a colon, two-digit seconds ("1:23", "10:00").

#include <QString>

QString TimeText(int rMs);

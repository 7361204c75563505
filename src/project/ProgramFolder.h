#pragma once
#include <QString>

// The program's folder (metadata/, Media/, downloaded archives, upload.wmv,
// the temporary PCM file): $VANTOREL_HOME when set, else the per-user data
// folder. Created on first use. No trailing separator.
QString ProgramFolder();

// Read-only data shipped with the program (samples): beside the executable,
// in the install's share folder, or the source tree's resources/ folder.
QString BundledDataFolder();

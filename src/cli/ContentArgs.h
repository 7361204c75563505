#pragma once
// The options that choose how a project becomes a content, shared by the
// frame and content-info commands:
//   --size large|medium|small  --fast  --no-effects  --range START STOP

#include "project/Project.h"

#include <QString>
#include <QStringList>
#include <optional>

struct tContentArgsR {
  QString fProject;
  tContentOptions fOptions = eLarge;
  bool fHasRange = false;
  int fStart = 0, fStop = 0;
  std::optional<int> fTime; // --time MS
  QString fOutput;          // -o FILE
};

// Parses rArgs; rAllowOutput accepts -o FILE. Returns an error message, or
// an empty string when the arguments are good.
QString ParseContentArgs(const QStringList &rArgs, bool rAllowOutput, tContentArgsR &rResult);

#pragma once
// The options that choose how a project becomes a content, shared by the
// frame, content-info and render commands:
//   --no-effects  --range START STOP  --strict  (all of them)
//   --size large|medium|small  --fast  --time MS (frame, content-info)
//   --profile local|upload|hd|fullhd|portrait|square  --lyrics  (render)
//   -o FILE                                     (frame, render)

#include "output/VideoProfile.h"
#include "project/Project.h"
#include "render/content/ContentOptions.h"

#include <QString>
#include <QStringList>
#include <optional>

// The option groups a command takes besides --no-effects and --range.
enum tContentArgE : unsigned {
  eArgOutput = 1u << 0,    // -o FILE
  eArgFrameSize = 1u << 1, // --size, --fast, --time
  eArgProfile = 1u << 2,   // --profile: local = eLarge, upload = no size option, the
                           // H.264 ones their sizes; --lyrics
};

struct tContentArgsR {
  QString fProject;
  tContentOptions fOptions = eLarge;
  bool fLocal = true; // --profile local
  tVideoProfileE fProfile = eProfileLocal;
  bool fHasRange = false;
  bool fStrict = false; // a photo that cannot be loaded is an error
  int fStart = 0, fStop = 0;
  std::optional<int> fTime; // --time MS
  QString fOutput;          // -o FILE
};

// Parses rArgs, accepting the groups in rAccepted (tContentArgE bits).
// Returns an error message, or an empty string when the arguments are good.
QString ParseContentArgs(const QStringList &rArgs, unsigned rAccepted, tContentArgsR &rResult);

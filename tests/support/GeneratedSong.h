#pragma once
// Songs made for tests by FFmpeg: several instruments at 120 beats a
// minute, not a bare click track, in any format FFmpeg writes.

#include <QString>

namespace testfiles {
// A song of rSeconds (a kick on every beat, a snare on the second and
// fourth, a hi-hat between the beats, a bass line that changes every bar
// and a melody over them) written to rPath in the format its extension
// names; rSeed moves the melody, so that two songs differ in content. False when FFmpeg failed.
bool WriteSong(const QString &rPath, double rSeconds = 20.0, int rSeed = 0);
} // namespace testfiles

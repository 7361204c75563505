#pragma once
// Assembling a content from a project over project times rStart..rStop (ms):
// one frame producer per photo, transition producers at the joins, the fades
// from and to black, and the sound producers over the decoded music.

#include "render/content/ContentOptions.h"

#include <memory>

class tContentC;
class tProjectC;
class tSoundBufferC;

// rSoundBuffer is the project's decoded music. A range that runs past the end
// of the music is cut at its end; one that starts at or after it is refused.
// Throws std::runtime_error with the message to show.
std::unique_ptr<tContentC> BuildContent(const tProjectC &rProject, tSoundBufferC &rSoundBuffer,
                                        tContentOptions rOptions, int rStart, int rStop);

// The music's length in ms (rounded down, so that every ms of it has sound).
int MusicLength(const tSoundBufferC &rSoundBuffer);

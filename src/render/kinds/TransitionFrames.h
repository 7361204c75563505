#pragma once
// Helpers shared by the transition producers: fetching a neighbour's frame as
// an opaque 32-bit picture of the content's frame size, and the progress of a
// transition at a time.

#include "base/FrameProducer.h"

#include <QImage>

// The frame of rProducer at rTime into rFrame as a Format_RGB32 picture of
// exactly rWidth x rHeight (alpha bytes 0xFF); the producer may reuse
// rFrame's buffer. A missing producer or an empty frame gives black; a frame
// of another size is drawn at (0, 0) on black.
void TransitionInputFrame(const IFrameProducerP &rProducer, int rTime, int rWidth, int rHeight,
                          QImage &rFrame);

// (rTime - rStart) / (rStop - rStart), held within 0..1. A span without
// length is complete from its start on.
double TransitionProgress(int rTime, int rStart, int rStop);

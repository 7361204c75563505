#pragma once
// The logo pictures blended over every rendered frame, one per frame size.

#include <QImage>

// The overlay for a W x H frame (640x480, 560x420 or 360x270) as
// ARGB32_Premultiplied; null for any other size.
QImage OverlayImage(int rWidth, int rHeight);

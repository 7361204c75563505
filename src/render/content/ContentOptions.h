#pragma once
// What a content is built for: size and frame rate, and whether the kinds
// are rendered at all.

enum tContentOptionE : unsigned {
  eFast = 1u << 0,
  eLarge = 1u << 1,
  eMedium = 1u << 2,
  eNoEffects = 1u << 3,
  // The H.264 sizes, 30 frames per second (20 with eFast, at a preview size
  // of the same aspect inside 640x480). At most one of them; they take
  // precedence over eMedium and eLarge.
  eHd = 1u << 4,       // 1280x720
  eFullHd = 1u << 5,   // 1920x1080
  ePortrait = 1u << 6, // 1080x1920
  eSquare = 1u << 7,   // 1080x1080
  // The track's lyrics as karaoke captions over every frame.
  eLyrics = 1u << 8,
};
using tContentOptions = unsigned;

#pragma once
// What a content is built for: size and frame rate, and whether the kinds
// are rendered at all.

enum tContentOptionE : unsigned {
  eFast = 1u << 0,
  eLarge = 1u << 1,
  eMedium = 1u << 2,
  eNoEffects = 1u << 3,
};
using tContentOptions = unsigned;

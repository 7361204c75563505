#pragma once
// The output pin's media type rules: it offers exactly one type, the loaded
// one, and accepts an offered type of the same major type whose subtype is
// the loaded one, or any subtype when the loaded subtype is GUID_NULL.
#include "HResult.h"

#include <cstdint>
#include <cstring>

#if defined(_WIN32)
using tGuidR = GUID;
#else
struct tGuidR {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
inline bool operator==(const tGuidR &rA, const tGuidR &rB) {
  return std::memcmp(&rA, &rB, sizeof(tGuidR)) == 0;
}
#endif

inline bool IsNullGuid(const tGuidR &rGuid) {
  static const tGuidR kNull{};
  return std::memcmp(&rGuid, &kNull, sizeof(tGuidR)) == 0;
}

// E_INVALIDARG for a negative index, VFW_S_NO_MORE_ITEMS past the one
// type, S_OK for index 0.
inline HRESULT MediaTypeIndexResult(int rIndex) {
  if (rIndex < 0)
    return E_INVALIDARG;
  return rIndex > 0 ? VFW_S_NO_MORE_ITEMS : S_OK;
}

inline HRESULT CheckOfferedMediaType(const tGuidR &rLoadedMajor, const tGuidR &rLoadedSub,
                                     const tGuidR &rOfferedMajor, const tGuidR &rOfferedSub) {
  if (!(rOfferedMajor == rLoadedMajor))
    return S_FALSE;
  if (IsNullGuid(rLoadedSub) || rLoadedSub == rOfferedSub)
    return S_OK;
  return S_FALSE;
}

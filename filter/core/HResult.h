#pragma once
// Result codes of the filter's core. On Windows they are the platform's own
// (the DLL hands them straight to DirectShow); elsewhere the same names carry
// the same values so the core and its tests read the same on both sides.
#include <cstdint>

#if defined(_WIN32)
#include <vfwmsgs.h>
#include <windows.h>
#else
using HRESULT = std::int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT OLE_S_FIRST = 0x00040000;
constexpr HRESULT VFW_S_NO_MORE_ITEMS = 0x00040103;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT VFW_E_BADALIGN = static_cast<HRESULT>(0x8004020Eu);
constexpr HRESULT VFW_E_WRONG_STATE = static_cast<HRESULT>(0x80040227u);
constexpr HRESULT VFW_E_TIMEOUT = static_cast<HRESULT>(0x8004022Eu);

constexpr bool SUCCEEDED(HRESULT rHr) {
  return rHr >= 0;
}
constexpr bool FAILED(HRESULT rHr) {
  return rHr < 0;
}
#endif

// A system error number as a failure code (the Win32 facility), for thread
// creation failures.
constexpr HRESULT HResultFromSystemError(int rError) {
  return rError <= 0
             ? static_cast<HRESULT>(rError)
             : static_cast<HRESULT>((static_cast<std::uint32_t>(rError) & 0xFFFFu) | 0x80070000u);
}

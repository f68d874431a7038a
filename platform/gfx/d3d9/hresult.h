/*
 * A result code is a signed 32-bit number whose sign tells failure from success: a code with its
 * top bit set turns negative, so one comparison with zero sorts it. The constants are written as
 * unsigned hex bits and pass through one constexpr conversion, which lets them serve in constant
 * expressions such as case labels.
 */
#pragma once
// Result codes of the Direct3D-shaped interfaces, with the numbers Windows gives them, so that
// the game's tests of particular codes and its logged numbers stay the same.
#include <cstdint>

using HRESULT = int32_t;

// S_FALSE and the 0x0876 codes below pass too, so a true result does not mean that `hr` equals
// S_OK.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Values from 0x80000000 up do not fit in int32_t, so the cast keeps their bits: 0x80004005
// becomes -2147467259.
constexpr HRESULT MakeHResult(uint32_t bits) { return static_cast<HRESULT>(bits); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002);
inline constexpr HRESULT E_POINTER = MakeHResult(0x80004003);
inline constexpr HRESULT E_FAIL = MakeHResult(0x80004005);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);

// A Windows error number as a result code.
constexpr HRESULT HResultFromWin32(uint32_t code) {
  // Zero must be picked out first, or success would turn into the failure 0x80070000. Other codes
  // keep their low 16 bits: 87 (0x57) gives 0x80070057, which is E_INVALIDARG.
  return code == 0 ? S_OK : MakeHResult((code & 0xFFFF) | 0x80070000);
}

inline constexpr HRESULT D3D_OK = S_OK;
// The top bit is clear in these, so SUCCEEDED accepts them; a caller that cares about one has to
// compare with it by value.
inline constexpr HRESULT D3DOK_NOAUTOGEN = MakeHResult(0x0876086F);
inline constexpr HRESULT S_NOT_RESIDENT = MakeHResult(0x08760875);
inline constexpr HRESULT S_RESIDENT_IN_SHARED_MEMORY = MakeHResult(0x08760876);
inline constexpr HRESULT S_PRESENT_MODE_CHANGED = MakeHResult(0x08760877);
inline constexpr HRESULT S_PRESENT_OCCLUDED = MakeHResult(0x08760878);

// The same 0x876 group with the top bit set, so FAILED catches these.
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeHResult(0x8876017C);
inline constexpr HRESULT D3DERR_WASSTILLDRAWING = MakeHResult(0x8876021C);
inline constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MakeHResult(0x88760818);
inline constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = MakeHResult(0x88760819);
inline constexpr HRESULT D3DERR_UNSUPPORTEDCOLORARG = MakeHResult(0x8876081A);
inline constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = MakeHResult(0x8876081B);
inline constexpr HRESULT D3DERR_UNSUPPORTEDALPHAARG = MakeHResult(0x8876081C);
inline constexpr HRESULT D3DERR_TOOMANYOPERATIONS = MakeHResult(0x8876081D);
inline constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = MakeHResult(0x8876081E);
inline constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE = MakeHResult(0x8876081F);
inline constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = MakeHResult(0x88760821);
inline constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = MakeHResult(0x88760822);
inline constexpr HRESULT D3DERR_CONFLICTINGTEXTUREPALETTE = MakeHResult(0x88760826);
inline constexpr HRESULT D3DERR_DRIVERINTERNALERROR = MakeHResult(0x88760827);
inline constexpr HRESULT D3DERR_NOTFOUND = MakeHResult(0x88760866);
inline constexpr HRESULT D3DERR_MOREDATA = MakeHResult(0x88760867);
inline constexpr HRESULT D3DERR_DEVICELOST = MakeHResult(0x88760868);
inline constexpr HRESULT D3DERR_DEVICENOTRESET = MakeHResult(0x88760869);
inline constexpr HRESULT D3DERR_NOTAVAILABLE = MakeHResult(0x8876086A);
inline constexpr HRESULT D3DERR_INVALIDDEVICE = MakeHResult(0x8876086B);
inline constexpr HRESULT D3DERR_INVALIDCALL = MakeHResult(0x8876086C);
inline constexpr HRESULT D3DERR_DRIVERINVALIDCALL = MakeHResult(0x8876086D);
inline constexpr HRESULT D3DERR_DEVICEREMOVED = MakeHResult(0x88760870);
inline constexpr HRESULT D3DERR_DEVICEHUNG = MakeHResult(0x88760874);

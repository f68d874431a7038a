/*
 * Holds the fixed numbers that the sound code returns, tests and checks ranges against; there is
 * no state here. DS_OK is 0 and the failure codes are negative.
 */
#pragma once
// Result codes, buffer flags, status bits and limits of the DirectSound-shaped interface, with
// the numbers the game was written against, so its tests of codes and its logged numbers stay.
#include <cstdint>

namespace platform::sound {

using Result = int32_t;

// The codes have their top bit set and do not fit a positive int32_t; the cast wraps them, so
// 0x80004005 becomes -2147467259.
constexpr Result MakeResult(uint32_t bits) { return static_cast<Result>(bits); }

inline constexpr Result DS_OK = 0;
inline constexpr Result DSERR_GENERIC = MakeResult(0x80004005);       // E_FAIL
inline constexpr Result DSERR_UNSUPPORTED = MakeResult(0x80004001);   // E_NOTIMPL
inline constexpr Result DSERR_OUTOFMEMORY = MakeResult(0x8007000E);   // E_OUTOFMEMORY
inline constexpr Result DSERR_INVALIDPARAM = MakeResult(0x80070057);  // E_INVALIDARG
// From here on the codes carry DirectSound's own facility, 0x878, with the error number in the low
// 16 bits: 0x1E is 30.
inline constexpr Result DSERR_CONTROLUNAVAIL = MakeResult(0x8878001E);
inline constexpr Result DSERR_INVALIDCALL = MakeResult(0x88780032);
inline constexpr Result DSERR_BADFORMAT = MakeResult(0x88780064);
inline constexpr Result DSERR_NODRIVER = MakeResult(0x88780078);

// Buffer capabilities asked for at creation.
inline constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x00000001;
inline constexpr uint32_t DSBCAPS_STATIC = 0x00000002;
inline constexpr uint32_t DSBCAPS_LOCSOFTWARE = 0x00000008;
inline constexpr uint32_t DSBCAPS_CTRL3D = 0x00000010;
// Without this flag SetFrequency and GetFrequency return DSERR_CONTROLUNAVAIL; the pan and volume
// flags below gate their own calls in the same way.
inline constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x00000020;
inline constexpr uint32_t DSBCAPS_CTRLPAN = 0x00000040;
inline constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x00000080;
inline constexpr uint32_t DSBCAPS_GLOBALFOCUS = 0x00008000;
inline constexpr uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;

inline constexpr uint32_t DSBPLAY_LOOPING = 0x00000001;

inline constexpr uint32_t DSBSTATUS_PLAYING = 0x00000001;
// Not the same bit as DSBPLAY_LOOPING: a buffer played with 1 reports 5, playing and looping, from
// GetStatus.
inline constexpr uint32_t DSBSTATUS_LOOPING = 0x00000004;

inline constexpr uint32_t DSBLOCK_FROMWRITECURSOR = 0x00000001;
// Wins over DSBLOCK_FROMWRITECURSOR when both are set, since Lock tests it first.
inline constexpr uint32_t DSBLOCK_ENTIREBUFFER = 0x00000002;

inline constexpr int32_t DSBVOLUME_MIN = -10000;
inline constexpr int32_t DSBVOLUME_MAX = 0;
inline constexpr int32_t DSBPAN_LEFT = -10000;
inline constexpr int32_t DSBPAN_RIGHT = 10000;
inline constexpr uint32_t DSBFREQUENCY_ORIGINAL = 0;
inline constexpr uint32_t DSBFREQUENCY_MIN = 100;
inline constexpr uint32_t DSBFREQUENCY_MAX = 200000;
inline constexpr uint32_t DSBSIZE_MIN = 4;
// 268435455 bytes, one short of 256 MiB, so sizes and offsets fit easily in 32 bits.
inline constexpr uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

inline constexpr uint16_t WAVE_FORMAT_PCM = 1;

}  // namespace platform::sound

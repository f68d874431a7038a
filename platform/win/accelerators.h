#pragma once
// Accelerator tables: keys (with Shift, Ctrl and Alt) that become WM_COMMAND messages.
#include <cstdint>

#include "platform/win/types.h"

namespace platform::win {

inline constexpr uint8_t FVIRTKEY = 0x01;
inline constexpr uint8_t FSHIFT = 0x04;
inline constexpr uint8_t FCONTROL = 0x08;
inline constexpr uint8_t FALT = 0x10;

struct ACCEL {
  uint8_t fVirt = 0;  // FVIRTKEY plus the modifiers that must be held (and no others)
  uint16_t key = 0;   // virtual key
  uint16_t cmd = 0;   // command id
};

struct AcceleratorTable;
using HACCEL = AcceleratorTable*;

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
bool DestroyAcceleratorTable(HACCEL table);
// Copies at most `count` entries to `entries` and returns how many were copied; with null
// `entries`, returns the table's size. 0 for a table that is not alive.
int CopyAcceleratorTableA(HACCEL table, ACCEL* entries, int count);

// For a key-down message that matches an entry (modifiers as GetKeyState reports them): when
// the window's menu bar holds the command, the window receives WM_INITMENU and WM_INITMENUPOPUP
// for its drop-down menu first, and a greyed or disabled item sends nothing; otherwise the
// window receives WM_COMMAND with the command id and 1 in the high word. Returns whether the
// message was an accelerator (it must then not be dispatched).
int TranslateAccelerator(HWND window, HACCEL table, const MSG* message);

}  // namespace platform::win

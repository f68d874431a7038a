#pragma once
// Where the 95 printable ASCII characters (0x20-0x7E) go on a square sheet: in order, left to
// right, rows top to bottom.
#include "platform/win/types.h"

inline constexpr int kAsciiSheetCharacters = 95;

struct AsciiBox {
  int width = 0;  // the measured width plus 2
  int height = 0;
};

// False when the characters do not fit a sheet of `side` pixels. Each place is the character's
// rectangle (left, top, left + width, top + height).
bool LayoutAsciiSheet(int side, const AsciiBox (&boxes)[kAsciiSheetCharacters],
                      platform::win::RECT (&places)[kAsciiSheetCharacters]);

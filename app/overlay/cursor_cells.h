#pragma once
// The cursor's device resources: the current set's image, the hardware cursor plane "HW Cursor"
// and the software cursor texture "SW Cursor", and putting one cell of the image into either.
#include "app/overlay/cursor_set.h"

class D3DTexture;

enum class CursorCellResult {
  kApplied,
  kNoDevice,
  kImageMissing,  // the set's image cannot be loaded
  kFailed,        // logged; the caller releases the cursor
};

// Loads the set's image once, then puts the cell of `row`, `frame` into the device cursor (with
// the row's hot spot) or into the software texture.
CursorCellResult ApplyCursorCell(const CursorRecord& record, int row, int frame, bool hardware);
void ReleaseCursorCells();
// Null until a cell was put into it.
D3DTexture* SoftwareCursorTexture();

#pragma once
// Copying between two images whose rows lie `pitch` bytes apart.
#include <cstddef>

namespace velkor::graphic {

// Copies `rows` rows of `rowBytes` bytes: each destination row gets min(rowBytes, destPitch,
// srcPitch) bytes of its source row and zeros for the rest of `rowBytes`. Callers keep
// `rowBytes` at most `destPitch` (the zero fill stops at `destPitch` anyway). Nothing happens
// for the same image or no rows.
void copy_rows(void* dest, const void* src, size_t rows, size_t destPitch, size_t srcPitch,
               size_t rowBytes);

}  // namespace velkor::graphic

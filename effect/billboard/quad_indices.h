#pragma once
// The index list that draws quads of four vertices each (left-top, right-top, left-bottom,
// right-bottom) as two triangles: quad i is 4i, 4i + 1, 4i + 2, 4i + 2, 4i + 1, 4i + 3.
#include <cstdint>

// Writes 6 indices for each of `quads` quads.
void WriteQuadIndices(uint16_t* out, uint32_t quads);

/*
 * Writes six indices per quad; being 16-bit, they wrap to 0 from quad 16384 onward.
 */
#include "effect/billboard/quad_indices.h"

void WriteQuadIndices(uint16_t* out, uint32_t quads) {
  for (uint32_t quad = 0; quad < quads; ++quad) {
    const auto b = static_cast<uint16_t>(quad * 4);
    uint16_t* q = &out[quad * 6];
    q[0] = b;
    q[1] = b + 1;
    q[2] = b + 2;
    q[3] = b + 2;
    q[4] = b + 1;
    q[5] = b + 3;
  }
}

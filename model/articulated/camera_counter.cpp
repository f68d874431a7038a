/*
 * Compares each world-to-screen matrix with the copy kept last and steps a counter when they
 * differ, both held in one function-local static.
 */
#include "model/articulated/camera_counter.h"

#include <cstdint>
#include <cstring>

namespace articulated {

namespace {

struct CameraWatch {
  D3DXMATRIX kept{};
  int counter = 0;
};

CameraWatch& watch() {
  static CameraWatch state;
  return state;
}

}  // namespace

int CameraCounter() { return watch().counter; }

void NoteWorldToScreen(const D3DXMATRIX& world_to_screen) {
  CameraWatch& state = watch();
  // Compared byte by byte, so 0.0 and -0.0 count as different.
  if (std::memcmp(&state.kept, &world_to_screen, sizeof(D3DXMATRIX)) == 0) return;
  state.kept = world_to_screen;
  // Wraps through the negative numbers, skipping 0 on the way from -1.
  int next = static_cast<int>(static_cast<uint32_t>(state.counter) + 1u);
  if (next == 0) next = 1;
  state.counter = next;
}

}  // namespace articulated

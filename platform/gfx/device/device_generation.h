#pragma once
// A number that changes each time a device is created, reset or released. Whatever is kept
// across frames for a device (recycled buffers) is tagged with the generation it was made in and
// thrown away once the generation moves on: a later device, even one at the same address, must
// never be handed something made for another.
#include <cstdint>

namespace platform::gfx {

uint64_t DeviceGeneration();
// Moves to a new generation and drops the buffers kept for the old one.
void AdvanceDeviceGeneration();

}  // namespace platform::gfx

#pragma once
// Recycled memory for effects and particles. A block given back is kept on the free list of its
// size class (sizes within about an eighth of each other) and handed to the next effect or
// particle of that class, so that a steady stream of them stops asking the heap once the busiest
// moment has passed; a class that needs more blocks than ever takes an eighth more at once, so
// that a slowly rising peak asks only now and then. Each block is its own heap block (a leaked
// effect stays visible to leak checkers); a kept block is poisoned for the address sanitizer
// until it is handed out again. Main thread only, as the effect list.
#include <cstddef>

namespace efEffect {

void* AllocateEffectBlock(std::size_t size);
void FreeEffectBlock(void* block, std::size_t size) noexcept;

// Blocks kept for reuse.
std::size_t KeptEffectBlocks();

}  // namespace efEffect

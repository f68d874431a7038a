#pragma once
// The colours of the element hits by element number 1 to 6; every other number takes the
// tables' last column.
#include <cstdint>

namespace efEffect {

uint32_t GetElementGlowColor(int element);
// Only the red, green and blue bytes count.
uint32_t GetElementShineColor(int element);
uint32_t GetElementShineEndColor(int element);

// Each colour is written only where its pointer is not null.
void GetElementFlashColors(int element, uint32_t* core, uint32_t* halo, uint32_t* glowSparks, uint32_t* sparkRing);
void GetElementHitColors(int element, uint32_t* glowSparks, uint32_t* ringFlash, uint32_t* hitFlash,
                         uint32_t* sparkRing);
// As GetElementHitColors with a fainter ring flash.
void GetElementHitColorsSoftRing(int element, uint32_t* glowSparks, uint32_t* ringFlash, uint32_t* hitFlash,
                                 uint32_t* sparkRing);

}  // namespace efEffect

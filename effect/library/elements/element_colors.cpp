/*
 * Looks up the colours of an element's effects. Column turns any element number into one of seven
 * rows, and each getter indexes its table with the result, so no number reads out of bounds. Write
 * hands a row out through pointers, and callers pass null for colours they do not want.
 */
#include "effect/library/elements/element_colors.h"

namespace efEffect {
namespace {

// Index of the seventh entry, used for 0, negative numbers and anything above 6. Each table
// therefore needs seven entries, in the same element order.
constexpr int kOtherColumn = 6;

// Elements 1 to 6 take their column; every other number the last.
int Column(int element) { return element >= 1 && element <= 6 ? element - 1 : kOtherColumn; }

constexpr uint32_t kGlow[] = {0xC8C85032, 0xC86464C8, 0xC832C832, 0xC8969632, 0xC8643296, 0xC8C86432, 0xC8C86432};
// Unlike kGlow, these two tables leave the top byte, the alpha, at zero.
constexpr uint32_t kShine[] = {0xC85032, 0x6464C8, 0x32C832, 0x969632, 0xC86496, 0xC86432, 0xC86432};
constexpr uint32_t kShineEnd[] = {0xC83232, 0x3232C8, 0x145014, 0x969632, 0x28143C, 0xC86432, 0xC85032};

// The names are neutral because the meaning of a place depends on the table: second is the halo in
// kFlash but the ring flash in kHit.
struct four_colors_t {
  uint32_t first;
  uint32_t second;
  uint32_t third;
  uint32_t fourth;
};

// Core, halo, glow sparks, spark ring.
constexpr four_colors_t kFlash[] = {
    {0xB4C83232, 0xFFC83232, 0xA0C85032, 0xF0C83232}, {0xB43232C8, 0xFF3232C8, 0xA06464C8, 0xF03232C8},
    {0x7864F064, 0xC864F064, 0x8C32C832, 0xF064F064}, {0x64969632, 0xC8969632, 0x8CC86432, 0xF0969632},
    {0xA0643296, 0xF0643296, 0x8CC86496, 0xF0643296}, {0x6EC86432, 0xDCC86432, 0x8C502814, 0xF0502814},
    {0x8C6464C8, 0xC86464C8, 0xB43232C8, 0xC86464C8},
};

// Glow sparks, ring flash, hit flash, spark ring.
constexpr four_colors_t kHit[] = {
    {0xB4C83232, 0xFFC83232, 0xDCC85032, 0xF0C83232}, {0xB43232C8, 0xFF3232C8, 0xC86464C8, 0xF03232C8},
    {0x7864F064, 0xC864F064, 0xC832C832, 0xF064F064}, {0x64969632, 0xC8969632, 0xC8C86432, 0xF0969632},
    {0xA0643296, 0xDC643296, 0xDCC86496, 0xF0643296}, {0x6EC86432, 0xDCC86432, 0x8C502814, 0xF0502814},
    {0x8CC86432, 0xC8C86432, 0xDCC85032, 0xF0C85032},
};

// Stands in for kHit's second colour, with a lower alpha in every row.
constexpr uint32_t kSoftRing[] = {0x78C83232, 0x783232C8, 0x5A64F064, 0x5A969632, 0x6E643296, 0x64C86432, 0x506464C8};

void Write(const four_colors_t& colors, uint32_t* first, uint32_t* second, uint32_t* third, uint32_t* fourth) {
  // Each pointer is tested on its own, so any mix of nulls works; the variable behind a skipped
  // colour keeps its value.
  if (first != nullptr) *first = colors.first;
  if (second != nullptr) *second = colors.second;
  if (third != nullptr) *third = colors.third;
  if (fourth != nullptr) *fourth = colors.fourth;
}

}  // namespace

uint32_t GetElementGlowColor(int element) { return kGlow[Column(element)]; }

uint32_t GetElementShineColor(int element) { return kShine[Column(element)]; }

uint32_t GetElementShineEndColor(int element) { return kShineEnd[Column(element)]; }

void GetElementFlashColors(int element, uint32_t* core, uint32_t* halo, uint32_t* glowSparks, uint32_t* sparkRing) {
  // The argument order has to match the order of the colours in the table, since Write pairs them
  // by position.
  Write(kFlash[Column(element)], core, halo, glowSparks, sparkRing);
}

void GetElementHitColors(int element, uint32_t* glowSparks, uint32_t* ringFlash, uint32_t* hitFlash,
                         uint32_t* sparkRing) {
  Write(kHit[Column(element)], glowSparks, ringFlash, hitFlash, sparkRing);
}

void GetElementHitColorsSoftRing(int element, uint32_t* glowSparks, uint32_t* ringFlash, uint32_t* hitFlash,
                                 uint32_t* sparkRing) {
  // Works on a copy, as the table is constant, and replaces only the ring flash. Element 1 gets
  // 0x78C83232 instead of 0xFFC83232; its other three colours stay as in GetElementHitColors.
  four_colors_t colors = kHit[Column(element)];
  colors.second = kSoftRing[Column(element)];
  Write(colors, glowSparks, ringFlash, hitFlash, sparkRing);
}

}  // namespace efEffect

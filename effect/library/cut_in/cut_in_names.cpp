/*
 * Formats the file names of cut-in pictures. Numbers below 0 count as 0, and out-of-range variants
 * are clamped to a letter from 'a' to 'z'.
 */
#include "effect/library/cut_in/cut_in_names.h"

#include <algorithm>
#include <cstdio>

namespace efEffect {
namespace {

constexpr int kLastVariantLetter = 25;  // 'z'

// Room for "effect\cutin", any int's digits and the letter.
constexpr size_t kNameRoom = 32;

int PictureNumber(int picture) { return std::max(picture, 0); }

// Variant 1 gives 'b'; 30 is clamped to 25 and gives 'z'.
char VariantLetter(int variant) { return static_cast<char>('a' + std::clamp(variant, 0, kLastVariantLetter)); }

std::string VariantName(int picture, int variant) {
  const int number = PictureNumber(picture);
  // At least two digits, more when needed: 5 gives "05" and 123 gives "123".
  const char* format = number < 100 ? "effect\\cutin%02d%c" : number < 1000 ? "effect\\cutin%03d%c" : "effect\\cutin%04d%c";
  char name[kNameRoom];
  // The longest name has 12 characters of prefix, 10 digits and a letter, 23 in all, so it fits
  // with its terminator.
  std::snprintf(name, sizeof name, format, number, VariantLetter(variant));
  return name;
}

}  // namespace

std::string CutInPictureName(int picture, int variant) {
  if (variant >= 0) return VariantName(picture, variant);
  const int number = PictureNumber(picture);
  char name[kNameRoom];
  std::snprintf(name, sizeof name, number < 1000 ? "effect\\cut%03d" : "effect\\cut%04d", number);
  return name;
}

std::string CutInSecondPictureName(int picture, int variant) { return VariantName(picture, variant); }

}  // namespace efEffect

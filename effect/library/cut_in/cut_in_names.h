#pragma once
// The file names of cut-in pictures in the image folder: "effect\cut007" without a variant,
// "effect\cutin05b" with one.
#include <string>

namespace efEffect {

// The first picture: a variant below 0 gives the plain "cut" name.
std::string CutInPictureName(int picture, int variant);
// A second picture always takes the "cutin" name; a variant below 0 counts as 'a'.
std::string CutInSecondPictureName(int picture, int variant);

}  // namespace efEffect

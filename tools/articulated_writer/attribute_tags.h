#pragma once
// The words of the figure files: attribute tags (in the order of their numbers, CELL 0 to
// USER 30), key interpolation kinds, part blend types and sort modes, and what a key of each tag
// holds as its value.
#include <cstddef>
#include <string>

namespace articulated_writer {

enum class KeyValueKind {
  Number,  // one real
  Flag,    // 0 or 1
  Cell,    // a cell of the figure's cell map
  Colour,  // a colour blend over the whole part or per corner
  Deform,  // four corner offsets
  Word,    // one word, written as it stands
};

inline constexpr int kAttributeTagCount = 31;

struct AttributeTag {
  const char* name;
  KeyValueKind kind;
};

// The tag of that name, with its number (its place in the list) in `number`; null when unknown.
const AttributeTag* FindAttributeTag(const std::string& name, int& number);
const AttributeTag& AttributeTagAt(int number);

// Interpolation kinds by name, "invalid" -1 to "deceleration" 5; false when unknown.
bool FindInterpolation(const std::string& name, int& kind);
const char* InterpolationName(int kind);
// Hermite and bezier keys carry a curve.
bool InterpolationHasCurve(int kind);

// Part blend types and colour blend types share their names: mix, mul, add, sub.
bool IsBlendName(const std::string& name);
bool IsSortMode(const std::string& name);  // prio, z

}  // namespace articulated_writer

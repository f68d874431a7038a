/*
 * Keeps the tables that tie the words of a description to numbers, with lookups in both
 * directions. A tag's number is its place in kTags, an interpolation's is its place in
 * kInterpolations less one. Lookups by name match exactly, case included, and report an unknown
 * word; lookups by number index the table without a check, so they should get only numbers that
 * came from a lookup by name or lie in the table's range.
 */
#include "tools/articulated_writer/attribute_tags.h"

#include <algorithm>
#include <iterator>

namespace articulated_writer {
namespace {

using enum KeyValueKind;

// Moving or inserting an entry renumbers those after it, and kCellTag and kHideTag in
// articulated_description.cpp rely on CELL at 0 and HIDE at 13.
constexpr AttributeTag kTags[] = {
    {"CELL", Cell},   {"POSX", Number}, {"POSY", Number}, {"POSZ", Number}, {"ROTX", Number}, {"ROTY", Number},
    {"ROTZ", Number}, {"SCLX", Number}, {"SCLY", Number}, {"ALPH", Number}, {"PRIO", Number}, {"FLPH", Flag},
    {"FLPV", Flag},   {"HIDE", Flag},   {"VCOL", Colour}, {"VERT", Deform}, {"PVTX", Number}, {"PVTY", Number},
    {"ANCX", Number}, {"ANCY", Number}, {"SIZX", Number}, {"SIZY", Number}, {"IFLH", Flag},   {"IFLV", Flag},
    {"UVTX", Number}, {"UVTY", Number}, {"UVRZ", Number}, {"UVSX", Number}, {"UVSY", Number}, {"BNDR", Word},
    {"USER", Word},
};
// Catches a missing or extra entry when building, but not two that have changed places.
static_assert(std::size(kTags) == kAttributeTagCount);

// Kinds -1 to 5, in order.
constexpr const char* kInterpolations[] = {"invalid", "none",         "linear",      "hermite",
                                           "bezier",  "acceleration", "deceleration"};

bool IsOneOf(const std::string& name, std::initializer_list<const char*> words) {
  return std::any_of(words.begin(), words.end(), [&](const char* word) { return name == word; });
}

}  // namespace

// The number is written only on success. The pointer leads into the constant table, so it stays
// valid and is not the caller's to free.
const AttributeTag* FindAttributeTag(const std::string& name, int& number) {
  for (size_t i = 0; i < std::size(kTags); ++i)
    if (name == kTags[i].name) {
      number = static_cast<int>(i);
      return &kTags[i];
    }
  return nullptr;
}

const AttributeTag& AttributeTagAt(int number) { return kTags[number]; }

bool FindInterpolation(const std::string& name, int& kind) {
  for (size_t i = 0; i < std::size(kInterpolations); ++i)
    if (name == kInterpolations[i]) {
      // "invalid" at place 0 becomes -1 and "linear" at place 2 becomes 1.
      kind = static_cast<int>(i) - 1;
      return true;
    }
  return false;
}

// Takes -1 to 5; adding one undoes the shift made in FindInterpolation.
const char* InterpolationName(int kind) { return kInterpolations[kind + 1]; }

bool InterpolationHasCurve(int kind) { return kind == 2 || kind == 3; }

bool IsBlendName(const std::string& name) { return IsOneOf(name, {"mix", "mul", "add", "sub"}); }
bool IsSortMode(const std::string& name) { return IsOneOf(name, {"prio", "z"}); }

}  // namespace articulated_writer

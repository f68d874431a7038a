#pragma once
// Reading members of the SpriteStudio XML files. A member is an XML attribute of its name or,
// failing that, the first child element of its name; a scalar member is its text. Numbers are
// checked whole: a text that is not entirely the number is no number.
#include <optional>
#include <string>
#include <vector>

#include "vlib/any.h"

namespace tinyxml2 {
class XMLElement;
}

namespace articulated::xml {

using Element = tinyxml2::XMLElement;

// The child element of that name, or null.
const Element* Child(const Element& element, const char* name);
// The member's text ("" for an empty element); nothing when absent.
std::optional<std::string> Text(const Element& element, const char* name);

std::optional<int> ParseInt(const std::string& text);
std::optional<float> ParseFloat(const std::string& text);  // finite values only
std::optional<bool> ParseBool(const std::string& text);     // 0, 1, false, true
// Two numbers separated by blanks.
bool ParsePair(const std::string& text, float (&pair)[2]);

// An enumeration member: a name of `names` (its position) or an integer.
std::optional<int> ParseEnum(const std::string& text, const std::vector<const char*>& names);

// The texts of every child element, in order.
std::vector<std::string> ChildTexts(const Element& element);

// A key value: an element without children is its text ("true" and "false" are booleans);
// one whose children are all "item" elements is an array of their values; any other is a
// table of its children's values by name (first of a name wins). Nested deeper than
// kMaxValueDepth: nothing.
inline constexpr int kMaxValueDepth = 8;
std::optional<any::CAny> Value(const Element& element, int depth = 0);

}  // namespace articulated::xml

/*
 * Turns the text of XML members into typed values and reports bad input as an empty optional or
 * false, leaving the wording of the error to the caller. The number parsers trim blanks first and
 * then demand that the conversion used up the rest. Value works on elements instead of text and
 * calls itself for nested ones.
 */
#include "model/articulated/ss_xml_members.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <tinyxml2.h>

namespace articulated::xml {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trimmed(const std::string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// strtod over the whole text; nothing for an empty, partial or non-finite number.
std::optional<double> ParseDouble(const std::string& text) {
  const std::string trimmed = Trimmed(text);
  if (trimmed.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(trimmed.c_str(), &end);
  // "1.5x" fails because the conversion stops at the x. The finite check turns away "inf", "nan"
  // and overflow such as "1e999".
  if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

const Element* Child(const Element& element, const char* name) {
  return element.FirstChildElement(name);
}

std::optional<std::string> Text(const Element& element, const char* name) {
  // An attribute wins over a child element of the same name, even when the attribute is empty.
  if (const char* attribute = element.Attribute(name)) return std::string(attribute);
  const Element* child = Child(element, name);
  if (!child) return std::nullopt;
  const char* text = child->GetText();
  // GetText gives null for an empty element; "" keeps a member that is present but empty apart
  // from an absent one.
  return std::string(text ? text : "");
}

std::optional<int> ParseInt(const std::string& text) {
  const std::string trimmed = Trimmed(text);
  if (trimmed.empty()) return std::nullopt;
  char* end = nullptr;
  // strtoll reports overflow through errno but does not clear it, so an older error would
  // otherwise spoil a good number.
  errno = 0;
  const long long value = std::strtoll(trimmed.c_str(), &end, 10);
  if (errno != 0 || end != trimmed.c_str() + trimmed.size()) return std::nullopt;
  // "3000000000" fits a long long but not an int and is refused here instead of being cut.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<float> ParseFloat(const std::string& text) {
  const std::optional<double> value = ParseDouble(text);
  // Checked as a double before narrowing: "1e39" is a finite double but beyond the range of a
  // float.
  if (!value || std::fabs(*value) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(*value);
}

std::optional<bool> ParseBool(const std::string& text) {
  const std::string trimmed = Trimmed(text);
  if (trimmed == "1" || trimmed == "true") return true;
  if (trimmed == "0" || trimmed == "false") return false;
  return std::nullopt;
}

// Splits at the first blank and lets ParseFloat trim the rest, so "12  -3" gives 12 and -3. A
// third number stays in the second half and makes it fail. The pair is written only when both
// halves are good.
bool ParsePair(const std::string& text, float (&pair)[2]) {
  const std::string trimmed = Trimmed(text);
  size_t blank = 0;
  while (blank < trimmed.size() && !IsBlank(trimmed[blank])) ++blank;
  if (blank == trimmed.size()) return false;
  const std::optional<float> first = ParseFloat(trimmed.substr(0, blank));
  const std::optional<float> second = ParseFloat(trimmed.substr(blank));
  if (!first || !second) return false;
  pair[0] = *first;
  pair[1] = *second;
  return true;
}

std::optional<int> ParseEnum(const std::string& text, const std::vector<const char*>& names) {
  const std::string trimmed = Trimmed(text);
  for (size_t i = 0; i < names.size(); ++i) {
    if (trimmed == names[i]) return static_cast<int>(i);
  }
  // An integer is returned as it stands, without comparing it to the number of names.
  return ParseInt(trimmed);
}

std::vector<std::string> ChildTexts(const Element& element) {
  std::vector<std::string> texts;
  for (const Element* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* text = child->GetText();
    texts.emplace_back(text ? text : "");
  }
  return texts;
}

std::optional<any::CAny> Value(const Element& element, int depth) {
  // The outermost element has depth 0, so eight levels below it are read. One element deeper than
  // that makes the whole value fail, as each caller passes the empty result up.
  if (depth > kMaxValueDepth) return std::nullopt;
  const Element* first = element.FirstChildElement();
  if (!first) {
    const char* raw = element.GetText();
    const std::string text = raw ? raw : "";
    // Compared without trimming and by case, so "True" stays a text.
    if (text == "true") return any::CAny(true);
    if (text == "false") return any::CAny(false);
    return any::CAny(text);
  }
  bool all_items = true;
  for (const Element* child = first; child; child = child->NextSiblingElement()) {
    // A single child of another name turns the whole element into a table.
    if (std::strcmp(child->Name(), "item") != 0) all_items = false;
  }
  if (all_items) {
    any::CAny::array_t elements;
    for (const Element* child = first; child; child = child->NextSiblingElement()) {
      std::optional<any::CAny> value = Value(*child, depth + 1);
      if (!value) return std::nullopt;
      elements.push_back(std::move(*value));
    }
    return any::CAny(std::move(elements));
  }
  any::CAny::table_t members;
  for (const Element* child = first; child; child = child->NextSiblingElement()) {
    std::optional<any::CAny> value = Value(*child, depth + 1);
    if (!value) return std::nullopt;
    members.emplace(child->Name(), std::move(*value));
  }
  return any::CAny(std::move(members));
}

}  // namespace articulated::xml
